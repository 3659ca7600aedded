#pragma once
// Draws the contact-quality head map: the background (the head picture once
// it is set) and one circle per electrode of the harness's layout, coloured
// by its contact-quality level, on a 384 x 384 canvas scaled to the frame.

#include "model/state/ZuvState.h"

#include <QBrush>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPen>
#include <QPoint>
#include <QRect>
#include <QVector>

class QPainter;
class QPaintEvent;
class QPixmap;

namespace Zuvion {

// The sensor centres of a layout, in canvas units; the first entry is the
// reference pair, drawn twice.
using SensorPositions = QVector<QPoint>;

class SensorPainter : public QObject {
    Q_OBJECT
public:
    static constexpr int CANVAS_SIZE = 384;
    static constexpr int SENSOR_SIZE = 30;

    explicit SensorPainter(int harness);

    // The harness decides the layout and the outline colour.
    void setHarness(int harness);
    int harness() const { return m_harness; }
    // The layout of the harness: A for codes 0, 2 and 3, B for 1, none else.
    static SensorPositions layoutFor(int harness);
    // The state record's contact-quality entry that layout entry `entry` shows.
    static int levelIndex(int harness, int entry);
    // The squares in canvas units that layout entry `entry` (centre `centre`)
    // is drawn in: two for the reference entry 0, one for the others.
    static QVector<QRect> sensorSquares(int harness, int entry, QPoint centre);

    // The head picture, scaled to the frame's size without keeping its
    // aspect ratio, becomes the background texture.
    void setBackgroundPixmap(const QPixmap& picture, QSize frameSize);
    const QBrush& backgroundBrush() const { return m_backgroundBrush; }

    // Fills the event's rectangle with the background, then draws the sensors
    // of `positions` with `levels` on the canvas scaled and centred in a
    // frame of `frameSize`.
    void paint(QPainter& painter, const QPaintEvent& event, QSize frameSize, const QVector<int>& levels,
               const SensorPositions& positions);

private slots:
    void setSensorColour(ZE_EEG_ContactQuality_t level, QBrush& brush);

private:
    // Canvas units around a circle's square that its outline may reach.
    static constexpr int SPRITE_MARGIN = 2;
    // The circle of the colour at the scale, drawn once and then copied:
    // the map repaints at every state, and drawing each antialiased circle
    // anew costs far more than copying it.
    const QImage& sensorImage(const QColor& colour, double scale);

    int m_harness = -1;
    double m_spriteScale = 0;
    QHash<QRgb, QImage> m_sprites;
    QBrush m_backgroundBrush;
    QBrush m_sensorBrush;
    QPen m_outlinePen;
};

} // namespace Zuvion
