#pragma once
// The contact-quality head map: a picture of the head seen from above with
// one coloured circle per electrode. It keeps the latest 18 levels of the
// state record and the sensor positions of the build's harness; its
// SensorPainter draws them. The map scales with the frame's own size.

#include "controlpanel/SensorPainter.h"

#include <QFrame>
#include <QVector>

namespace Zuvion {

class SignalQualityFrame : public QFrame {
    Q_OBJECT
public:
    // The layout follows the harness of the build's hardware record.
    explicit SignalQualityFrame(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    // Another harness's layout, for a frame that shows another headset.
    void setHarness(int harness);
    // The picture scaled to the frame's current size; a later resize does not
    // rescale it.
    void setBackgroundPixmap(const QPixmap& picture);
    // Copies ZS_CONTACT_QUALITY_CHANNELS levels and repaints at once.
    void setContactQuality(const int* levels);

    const QVector<int>& contactQuality() const { return m_contactQuality; }
    const SensorPositions& sensorPositions() const { return m_sensorPositions; }
    const SensorPainter& sensorPainter() const { return m_sensorPainter; }

public slots:
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVector<int> m_contactQuality;
    SensorPositions m_sensorPositions;
    SensorPainter m_sensorPainter;
};

} // namespace Zuvion
