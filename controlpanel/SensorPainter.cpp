#include "controlpanel/SensorPainter.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace Zuvion {

namespace {

enum Layout { NO_LAYOUT, LAYOUT_A, LAYOUT_B };

Layout layoutOf(int harness) {
    switch (harness) {
    case 0:
    case 2:
    case 3:
        return LAYOUT_A;
    case 1:
        return LAYOUT_B;
    default:
        return NO_LAYOUT;
    }
}

// Layout A: the reference pair (CMS) and AF3 .. AF4; DRL, FP1 and FP2 are
// not shown.
const SensorPositions LAYOUT_A_POSITIONS = {{58, 258},  {113, 46},  {58, 110},  {151, 102}, {92, 148},
                                            {37, 202},  {94, 326},  {146, 386}, {240, 386}, {292, 326},
                                            {350, 202}, {294, 148}, {236, 102}, {329, 110}, {274, 46}};

// Layout B: the reference pair and FP1 .. FP2. The x values above 1000 are
// kept as they are: those sensors lie outside the canvas.
const SensorPositions LAYOUT_B_POSITIONS = {{159, 188},  {1255, 2},   {1246, 40},  {155, 70},   {1237, 80},
                                            {171, 125},  {124, 190},  {138, 296},  {1313, 386}, {1355, 310},
                                            {1444, 296}, {1458, 190}, {1411, 125}, {1380, 80},  {1427, 70},
                                            {1372, 40},  {1363, 2}};

// The square with inclusive corners (left, top) and (left + 29, top + 29).
QRect square(int left, int top) {
    return QRect(QPoint(left, top),
                 QPoint(left + SensorPainter::SENSOR_SIZE - 1, top + SensorPainter::SENSOR_SIZE - 1));
}

} // namespace

SensorPainter::SensorPainter(int harness) : m_backgroundBrush(QColor(64, 32, 64)), m_sensorBrush(Qt::black) {
    setHarness(harness);
}

void SensorPainter::setHarness(int harness) {
    m_harness = harness;
    m_sprites.clear();
    switch (layoutOf(harness)) {
    case LAYOUT_A:
        m_outlinePen = QPen(QColor(50, 46, 29), 2);
        break;
    case LAYOUT_B:
        m_outlinePen = QPen(Qt::white, 2);
        break;
    case NO_LAYOUT:
        m_outlinePen = QPen();
        break;
    }
}

SensorPositions SensorPainter::layoutFor(int harness) {
    switch (layoutOf(harness)) {
    case LAYOUT_A:
        return LAYOUT_A_POSITIONS;
    case LAYOUT_B:
        return LAYOUT_B_POSITIONS;
    default:
        return SensorPositions();
    }
}

int SensorPainter::levelIndex(int harness, int entry) {
    if (entry == 0)
        return 0;
    return layoutOf(harness) == LAYOUT_A ? entry + 2 : entry + 1;
}

QVector<QRect> SensorPainter::sensorSquares(int harness, int entry, QPoint centre) {
    const int x = centre.x(), y = centre.y();
    if (layoutOf(harness) == LAYOUT_A) {
        if (entry == 0)
            return {square(x - 15, y - 15), square(x + 257, y - 15)};
        return {square(x - 15, y - 15)};
    }
    if (entry == 0)
        return {square(x - 10, y - 15), square(x + 40, y - 15)};
    return {square(x + 15, y - 15)};
}

void SensorPainter::setBackgroundPixmap(const QPixmap& picture, QSize frameSize) {
    m_backgroundBrush.setTexture(picture.scaled(frameSize, Qt::IgnoreAspectRatio, Qt::FastTransformation));
}

void SensorPainter::setSensorColour(ZE_EEG_ContactQuality_t level, QBrush& brush) {
    switch (level) {
    case ZE_CQ_NO_SIGNAL:
        brush.setColor(QColor(0, 0, 0));
        break;
    case ZE_CQ_POOR:
        brush.setColor(QColor(255, 140, 0));
        break;
    case ZE_CQ_FAIR:
        brush.setColor(QColor(255, 255, 0));
        break;
    case ZE_CQ_GOOD:
        brush.setColor(QColor(0, 255, 0));
        break;
    case ZE_CQ_VERY_BAD:
    default:
        brush.setColor(QColor(255, 0, 0));
        break;
    }
}

const QImage& SensorPainter::sensorImage(const QColor& colour, double scale) {
    if (scale != m_spriteScale) {
        m_sprites.clear();
        m_spriteScale = scale;
    }
    QImage& sprite = m_sprites[colour.rgba()];
    if (sprite.isNull()) {
        // One circle, scaled and antialiased as if drawn on the canvas, with
        // a margin for the outline.
        const int side = static_cast<int>(std::ceil((SENSOR_SIZE + 2 * SPRITE_MARGIN) * scale)) + 1;
        sprite = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
        sprite.fill(Qt::transparent);
        QPainter painter(&sprite);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.scale(scale, scale);
        painter.translate(SPRITE_MARGIN, SPRITE_MARGIN);
        painter.setPen(m_outlinePen);
        painter.setBrush(colour);
        painter.drawEllipse(square(0, 0));
    }
    return sprite;
}

void SensorPainter::paint(QPainter& painter, const QPaintEvent& event, QSize frameSize,
                          const QVector<int>& levels, const SensorPositions& positions) {
    painter.save();
    // The background in frame pixels, so that the head picture lies on the
    // frame whatever part of it is repainted.
    painter.fillRect(event.rect(), m_backgroundBrush);

    // The canvas follows the frame's own size; the event's rectangle only
    // clips, so a partial repaint draws the same map.
    const double w = frameSize.width(), h = frameSize.height();
    const double scale = std::min(w / CANVAS_SIZE, h / CANVAS_SIZE);
    if (scale > 0) {
        const QPointF origin(std::max(0.0, w / 2 - CANVAS_SIZE / 2 * scale),
                             std::max(0.0, h / 2 - CANVAS_SIZE / 2 * scale));
        painter.setClipRect(event.rect());
        for (int entry = 0; entry < positions.size(); ++entry) {
            const int index = levelIndex(m_harness, entry);
            const int level = index < levels.size() ? levels[index] : 0;
            // Levels outside the table show as very bad (red).
            const bool known = level >= ZE_CQ_NO_SIGNAL && level <= ZE_CQ_GOOD;
            setSensorColour(known ? static_cast<ZE_EEG_ContactQuality_t>(level) : ZE_CQ_VERY_BAD,
                            m_sensorBrush);
            const QImage& sensor = sensorImage(m_sensorBrush.color(), scale);
            for (const QRect& square : sensorSquares(m_harness, entry, positions[entry])) {
                const QPointF corner =
                    origin + QPointF(square.left() - SPRITE_MARGIN, square.top() - SPRITE_MARGIN) * scale;
                painter.drawImage(corner.toPoint(), sensor);
            }
        }
    }
    painter.restore();
}

} // namespace Zuvion
