#include "composer/zml/ZmlTimelineEvent.h"
#include "foundation/SaturatingCast.h"

#include <cmath>
#include <cstdint>

namespace Zuvion::Composer {

ZmlTimelineEvent::~ZmlTimelineEvent() = default;

void ZmlTimelineEvent::setValue(const QString& groupName, const QString& eventName, unsigned startTick,
                                float value) {
    m_groupName = groupName;
    m_eventName = eventName;
    m_kind = ValueEvent;
    m_eventValue = value;
    m_offsetLeft = m_offsetRight = m_scaleWidth = m_scaleHeight = 0.0f;
    m_startTick = startTick;
    m_cachedDuration = 0;
}

void ZmlTimelineEvent::setShape(const QString& groupName, const QString& eventName, unsigned startTick,
                                int kind, float offsetLeft, float offsetRight, float scaleWidth,
                                float scaleHeight) {
    m_groupName = groupName;
    m_eventName = eventName;
    m_kind = kind;
    m_eventValue = 0.0f;
    m_offsetLeft = offsetLeft;
    m_offsetRight = offsetRight;
    m_scaleWidth = scaleWidth;
    m_scaleHeight = scaleHeight;
    m_startTick = startTick;
    m_cachedDuration = 0;
}

void ZmlTimelineEvent::clear() {
    m_kind = None;
    m_startTick = 0;
    m_cachedDuration = 0;
}

double ZmlTimelineEvent::shapeTicks(float offsetLeft, float offsetRight, float scaleWidth) {
    const float share = 1.0f - offsetLeft - offsetRight;
    if (!(share >= 0.0f))
        return 0.0;
    const double ticks = static_cast<double>(share) * static_cast<double>(scaleWidth) * 32.0;
    // A negative width would otherwise become billions of unsigned ticks.
    if (!std::isfinite(ticks) || !(ticks > 0.0))
        return 0.0;
    return ticks;
}

int ZmlTimelineEvent::duration() const {
    if (m_cachedDuration != 0)
        return m_cachedDuration;
    if (m_kind == ValueEvent)
        m_cachedDuration = 1;
    else if (m_kind != None) {
        const double ticks = shapeTicks(m_offsetLeft, m_offsetRight, m_scaleWidth);
        m_cachedDuration = saturatingCast<int>(ticks);
    }
    return m_cachedDuration;
}

bool ZmlTimelineEvent::isActiveAt(unsigned tick) const {
    return m_kind != None && static_cast<uint64_t>(tick) <
                                 static_cast<uint64_t>(m_startTick) + static_cast<uint64_t>(duration());
}

float ZmlTimelineEvent::valueAt(unsigned tick) const {
    const int64_t offset = static_cast<int64_t>(tick) - static_cast<int64_t>(m_startTick);
    if (offset < 0)
        return 0.0f;
    if (m_kind == ValueEvent)
        return m_eventValue;
    const double x = (static_cast<double>(offset) / 32.0 + m_offsetLeft) / m_scaleWidth;
    double f;
    if (m_kind == NormalShape)
        f = std::exp(-16.0 * (x - 0.5) * (x - 0.5));
    else
        f = x <= 0.5 ? 2.0 * x : 2.0 * (1.0 - x);
    return narrowToFloat(f * m_scaleHeight);
}

} // namespace Zuvion::Composer
