#include "composer/widgets/ContactQualityOverlay.h"

#include <QEvent>
#include <QMouseEvent>

namespace Zuvion::Composer {

ContactQualityOverlay::ContactQualityOverlay(QWidget* parent) : QWidget(parent) {}

ContactQualityOverlay::~ContactQualityOverlay() {
    // The indicators go with the children; their flags must not reach us.
    for (ContactQualityIndicator* indicator : qAsConst(m_indicators))
        indicator->disconnect(this);
}

ContactQualityIndicator* ContactQualityOverlay::addIndicator(int id, const QRect& geometry, bool visible) {
    removeIndicator(id);
    auto* indicator = new ContactQualityIndicator(id, this);
    indicator->setVisible(visible);
    indicator->setGeometry(geometry);
    m_indicators.insert(id, indicator);
    connect(indicator, &ContactQualityIndicator::leftMouseBtnClicked, this,
            &ContactQualityOverlay::onIndicatorClicked);
    connect(indicator, &ContactQualityIndicator::selectionChanged, this,
            &ContactQualityOverlay::onIndicatorSelected);
    return indicator;
}

ContactQualityIndicator* ContactQualityOverlay::addIndicator(int id, int x, int y, int width, int height,
                                                             bool visible) {
    return addIndicator(id, QRect(x, y, width, height), visible);
}

bool ContactQualityOverlay::removeIndicator(int id) {
    ContactQualityIndicator* indicator = m_indicators.take(id);
    if (!indicator)
        return false;
    if (m_hasSelection && m_selectedIndicatorId == id)
        m_hasSelection = false;
    indicator->disconnect(this);
    delete indicator;
    return true;
}

ContactQualityIndicator* ContactQualityOverlay::indicator(int id) const {
    return m_indicators.value(id, nullptr);
}

bool ContactQualityOverlay::selectedId(int& id) const {
    if (m_hasSelection)
        id = m_selectedIndicatorId;
    return m_hasSelection;
}

bool ContactQualityOverlay::select(int id) {
    ContactQualityIndicator* chosen = indicator(id);
    if (!chosen)
        return false;
    m_updating = true;
    if (m_hasSelection && m_selectedIndicatorId == id) {
        m_updating = false;
        return true;
    }
    if (m_hasSelection) {
        if (ContactQualityIndicator* previous = indicator(m_selectedIndicatorId))
            previous->setSelected(false);
    }
    chosen->setSelected(true);
    m_hasSelection = true;
    m_selectedIndicatorId = id;
    m_updating = false;
    emit selectionChanged();
    return true;
}

void ContactQualityOverlay::clearSelection() {
    if (!m_hasSelection)
        return;
    m_updating = true;
    if (ContactQualityIndicator* selected = indicator(m_selectedIndicatorId))
        selected->setSelected(false);
    m_updating = false;
    m_hasSelection = false;
    emit selectionChanged();
}

void ContactQualityOverlay::setAllLevels(int level) {
    for (ContactQualityIndicator* indicator : qAsConst(m_indicators))
        indicator->setLevel(level);
}

void ContactQualityOverlay::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) {
        for (ContactQualityIndicator* indicator : qAsConst(m_indicators))
            indicator->setEnabled(isEnabled());
    }
    QWidget::changeEvent(event);
}

// Presses on an indicator stay with the indicator; what reaches the overlay
// landed beside all of them.
void ContactQualityOverlay::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        clearSelection();
    QWidget::mousePressEvent(event);
}

void ContactQualityOverlay::onIndicatorClicked(int id) {
    if (m_indicators.contains(id))
        select(id);
}

// An indicator changed its own flag (its setSelected slot was called from
// outside): bring the overlay's selection in line with it.
void ContactQualityOverlay::onIndicatorSelected(int id) {
    if (m_updating || !m_indicators.contains(id))
        return;
    if (id == m_selectedIndicatorId) {
        m_hasSelection = indicator(id)->isSelected();
        emit selectionChanged();
        return;
    }
    // A flag set while nothing was selected becomes the selection too, so
    // that no indicator is drawn selected behind the overlay's back.
    if (indicator(id)->isSelected()) {
        if (m_hasSelection) {
            m_updating = true;
            if (ContactQualityIndicator* previous = indicator(m_selectedIndicatorId))
                previous->setSelected(false);
            m_updating = false;
        }
        m_hasSelection = true;
        m_selectedIndicatorId = id;
    }
    emit selectionChanged();
}

} // namespace Zuvion::Composer
