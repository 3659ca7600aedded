#pragma once
// One event of one group of a ZML time block: its duration in ticks (1/32 s)
// and its value at any tick. A value event covers its own tick only; a shaped
// event spans `scaleWidth` seconds of a unit shape (normal or triangle), of
// which the offsets cut away a share on either side, scaled to `scaleHeight`.

#include <QString>

namespace Zuvion::Composer {

class ZmlTimelineEvent {
public:
    enum Kind { None = 0, ValueEvent = 1, NormalShape = 2, TriangleShape = 3 };

    ZmlTimelineEvent() = default;
    virtual ~ZmlTimelineEvent();

    void setValue(const QString& groupName, const QString& eventName, unsigned startTick, float value);
    // `kind` is NormalShape or TriangleShape.
    void setShape(const QString& groupName, const QString& eventName, unsigned startTick, int kind,
                  float offsetLeft, float offsetRight, float scaleWidth, float scaleHeight);
    // Back to no event; the names stay.
    void clear();

    // Ticks covered: 1 for a value event, the shape's ticks (see shapeTicks)
    // for a shaped event.
    int duration() const;
    // True for any tick before startTick + duration; the renderer asks only
    // from the start on.
    bool isActiveAt(unsigned tick) const;
    // 0 before the start; the value of a value event; the shape's value.
    float valueAt(unsigned tick) const;

    // The ticks a shape lasts, before truncation: (1 - left - right), taken in
    // single precision, times the width and 32 in double. A share or a product
    // that is not finite or not above 0 gives 0: such a shape has no effect.
    // The reader refuses shapes longer than it may render.
    static double shapeTicks(float offsetLeft, float offsetRight, float scaleWidth);

    const QString& groupName() const { return m_groupName; }
    const QString& eventName() const { return m_eventName; }
    int kind() const { return m_kind; }
    bool isValueEvent() const { return m_kind == ValueEvent; }
    float eventValue() const { return m_eventValue; }
    unsigned startTick() const { return m_startTick; }

private:
    QString m_groupName;
    QString m_eventName;
    int m_kind = None;
    float m_eventValue = 0.0f;
    float m_offsetLeft = 0.0f;
    float m_offsetRight = 0.0f;
    float m_scaleWidth = 0.0f;
    float m_scaleHeight = 0.0f;
    unsigned m_startTick = 0;
    mutable int m_cachedDuration = 0; // 0: not computed yet
};

} // namespace Zuvion::Composer
