#pragma once
// One sensor's contact quality as a coloured circle. The circle's diameter is
// the widget's width less 4 pixels, inset 2 pixels from the left and centred
// vertically; only the width sets its size. A left click whose press and
// release both land inside the circle reports the sensor's id.
//
// Levels are those of the state record: 0 no signal, 1 very bad, 2 poor,
// 3 fair, 4 good; any other value paints like 0. GUI thread only.

#include <QColor>
#include <QWidget>

namespace Zuvion::Composer {

class ContactQualityIndicator : public QWidget {
    Q_OBJECT

public:
    // Fill colours by level, and the outline colours; all opaque.
    static const QColor kNoSignalColor;
    static const QColor kVeryBadColor;
    static const QColor kPoorColor;
    static const QColor kFairColor;
    static const QColor kGoodColor;
    static const QColor kSelectedOutline;
    static const QColor kOutline;

    // Level 4, not selected, enabled.
    explicit ContactQualityIndicator(int id, QWidget* parent = nullptr);
    ~ContactQualityIndicator() override;

    int id() const { return m_id; }
    // The owner writes the level and repaints the widget: setLevel does both.
    int level() const { return m_level; }
    void setLevel(int level);
    bool isSelected() const { return m_selected; }
    bool isPressArmed() const { return m_pressArmed; }

    // The fill of the current level.
    virtual QColor levelColor() const;
    // Whether a position in widget coordinates lies strictly inside the
    // drawn circle, in whole pixels.
    virtual bool hitTest(const QPoint& position) const;
    // Black while selected, light grey otherwise; 2 pixels wide while
    // enabled, 1 while disabled.
    QColor outlineColor() const;
    int outlineWidth() const;

signals:
    void leftMouseBtnClicked(int id);
    void selectionChanged(int id);

public slots:
    // A change of the flag is reported and repainted; an equal value does nothing.
    void setSelected(bool isSelected);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    const int m_id;
    int m_level = 4;
    bool m_selected = false;
    bool m_pressArmed = false;
};

} // namespace Zuvion::Composer
