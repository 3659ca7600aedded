#include "composer/widgets/ContactQualityIndicator.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace Zuvion::Composer {

const QColor ContactQualityIndicator::kNoSignalColor(0, 0, 0);
const QColor ContactQualityIndicator::kVeryBadColor(255, 0, 0);
const QColor ContactQualityIndicator::kPoorColor(255, 141, 0);
const QColor ContactQualityIndicator::kFairColor(255, 255, 0);
const QColor ContactQualityIndicator::kGoodColor(0, 255, 0);
const QColor ContactQualityIndicator::kSelectedOutline(0, 0, 0);
const QColor ContactQualityIndicator::kOutline(220, 220, 220);

ContactQualityIndicator::ContactQualityIndicator(int id, QWidget* parent) : QWidget(parent), m_id(id) {}

ContactQualityIndicator::~ContactQualityIndicator() = default;

void ContactQualityIndicator::setLevel(int level) {
    m_level = level;
    update();
}

QColor ContactQualityIndicator::levelColor() const {
    switch (m_level) {
    case 1:
        return kVeryBadColor;
    case 2:
        return kPoorColor;
    case 3:
        return kFairColor;
    case 4:
        return kGoodColor;
    default:
        return kNoSignalColor;
    }
}

bool ContactQualityIndicator::hitTest(const QPoint& position) const {
    const int cx = width() / 2;
    const int cy = height() / 2;
    const int radius = (width() - 4) / 2;
    const int dx = position.x() - cx;
    const int dy = position.y() - cy;
    return std::sqrt(static_cast<double>(dx * dx + dy * dy)) < radius;
}

QColor ContactQualityIndicator::outlineColor() const {
    return m_selected ? kSelectedOutline : kOutline;
}

int ContactQualityIndicator::outlineWidth() const {
    return isEnabled() ? 2 : 1;
}

void ContactQualityIndicator::setSelected(bool isSelected) {
    if (isSelected == m_selected)
        return;
    m_selected = isSelected;
    emit selectionChanged(m_id);
    update();
}

void ContactQualityIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(QBrush(levelColor(), Qt::SolidPattern));
    painter.setPen(QPen(outlineColor(), outlineWidth()));
    const int w = width();
    const int h = height();
    painter.drawEllipse(QRect(2, (h - (w - 4)) / 2, w - 4, w - 4));
}

void ContactQualityIndicator::mousePressEvent(QMouseEvent* event) {
    if (isEnabled() && event->button() == Qt::LeftButton && hitTest(event->pos()))
        m_pressArmed = true;
}

// The release is not tested for the enabled state: a press armed before the
// widget was disabled still completes its click.
void ContactQualityIndicator::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_pressArmed || event->button() != Qt::LeftButton)
        return;
    if (hitTest(event->pos()))
        emit leftMouseBtnClicked(m_id);
    m_pressArmed = false;
}

} // namespace Zuvion::Composer
