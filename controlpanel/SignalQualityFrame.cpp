#include "controlpanel/SignalQualityFrame.h"

#include "model/HardwareConfig.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace Zuvion {

SignalQualityFrame::SignalQualityFrame(QWidget* parent, Qt::WindowFlags flags)
    : QFrame(parent, flags), m_contactQuality(ZS_CONTACT_QUALITY_CHANNELS, 0),
      m_sensorPositions(SensorPainter::layoutFor(hardwareConfig().harness)),
      m_sensorPainter(hardwareConfig().harness) {
    // Every paint fills its whole rectangle, so what lies beneath need not
    // be painted first: the map repaints at every state.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void SignalQualityFrame::setHarness(int harness) {
    m_sensorPainter.setHarness(harness);
    m_sensorPositions = SensorPainter::layoutFor(harness);
    update();
}

void SignalQualityFrame::setBackgroundPixmap(const QPixmap& picture) {
    m_sensorPainter.setBackgroundPixmap(picture, size());
    update();
}

void SignalQualityFrame::setContactQuality(const int* levels) {
    std::copy(levels, levels + m_contactQuality.size(), m_contactQuality.begin());
    repaint();
}

void SignalQualityFrame::refresh() {
    repaint();
}

void SignalQualityFrame::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    m_sensorPainter.paint(painter, *event, size(), m_contactQuality, m_sensorPositions);
}

} // namespace Zuvion
