// The Mentrix pictures: the cube's face, the floor, the walls and ceiling,
// the background (256 x 256 textures, powers of two for GL 1.x), and the
// 16 x 16 marks of trained and untrained actions in the combos and tables.

#include "tools/suiteart/SuiteArt.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace SuiteArt {

namespace {

constexpr int TEXTURE = 256;
constexpr int MARK = 16;
const QColor ORANGE(255, 102, 0);

QImage texture(const QColor& fill) {
    QImage image(TEXTURE, TEXTURE, QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

// The cube's face: a dark plate with an orange rim, a ring and a trace of
// brain waves across it, and a rivet in each corner.
QImage cubeFace() {
    QImage image = texture(Qt::black);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient plate(128, 110, 180);
    plate.setColorAt(0.0, QColor(70, 68, 82));
    plate.setColorAt(1.0, QColor(18, 17, 24));
    p.fillRect(image.rect(), plate);
    p.setPen(QPen(ORANGE, 10));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(7, 7, 242, 242), 18, 18);
    p.setPen(QPen(QColor(255, 160, 60), 6));
    p.drawEllipse(QPointF(128, 128), 78, 78);
    QPainterPath wave;
    wave.moveTo(34, 128);
    wave.cubicTo(60, 128, 66, 84, 86, 84);
    wave.cubicTo(106, 84, 106, 172, 128, 172);
    wave.cubicTo(150, 172, 150, 96, 170, 96);
    wave.cubicTo(190, 96, 196, 128, 222, 128);
    p.setPen(QPen(ORANGE, 9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(wave);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(190, 190, 200));
    for (QPointF rivet : {QPointF(30, 30), QPointF(226, 30), QPointF(30, 226), QPointF(226, 226)})
        p.drawEllipse(rivet, 5, 5);
    return image;
}

// The floor: slate tiles with darker joints, lighter towards the viewer.
QImage floorTiles() {
    QImage image = texture(QColor(40, 44, 56));
    QPainter p(&image);
    constexpr int tiles = 8, side = TEXTURE / tiles;
    for (int row = 0; row < tiles; ++row) {
        for (int column = 0; column < tiles; ++column) {
            const int shade = ((row + column) % 2 == 0 ? 96 : 82) + row * 3;
            QLinearGradient tile(0, row * side, 0, (row + 1) * side);
            tile.setColorAt(0.0, QColor(shade, shade + 6, shade + 20));
            tile.setColorAt(1.0, QColor(shade - 12, shade - 6, shade + 6));
            p.fillRect(QRect(column * side + 2, row * side + 2, side - 4, side - 4), tile);
        }
    }
    return image;
}

// Walls and ceiling: warm grey panels, each lit from the top left (a light
// upper and left edge, a dark lower and right one).
QImage wallPanels() {
    QImage image = texture(QColor(120, 112, 104));
    QPainter p(&image);
    QLinearGradient back(0, 0, 0, TEXTURE);
    back.setColorAt(0.0, QColor(150, 142, 132));
    back.setColorAt(1.0, QColor(110, 102, 94));
    p.fillRect(image.rect(), back);
    constexpr int panels = 4, side = TEXTURE / panels;
    for (int row = 0; row < panels; ++row) {
        for (int column = 0; column < panels; ++column) {
            const QRect panel(column * side + 8, row * side + 8, side - 16, side - 16);
            p.fillRect(panel, QColor(136, 128, 118, 160));
            p.setPen(QPen(QColor(186, 178, 166), 2));
            p.drawLine(panel.topLeft(), panel.topRight());
            p.drawLine(panel.topLeft(), panel.bottomLeft());
            p.setPen(QPen(QColor(78, 72, 66), 2));
            p.drawLine(panel.bottomLeft(), panel.bottomRight());
            p.drawLine(panel.topRight(), panel.bottomRight());
        }
    }
    return image;
}

QImage background() {
    return texture(Qt::black);
}

QImage mark(const QColor& disc) {
    QImage image(MARK, MARK, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient fill(6, 5, 10);
    fill.setColorAt(0.0, disc.lighter(150));
    fill.setColorAt(1.0, disc);
    p.setPen(QPen(disc.darker(160), 1));
    p.setBrush(fill);
    p.drawEllipse(QRectF(1, 1, 14, 14));
    return image;
}

// A green disc with a white tick.
QImage trained() {
    QImage image = mark(QColor(30, 150, 40));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath tick;
    tick.moveTo(4.5, 8.5);
    tick.lineTo(7.0, 11.0);
    tick.lineTo(11.5, 5.0);
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(tick);
    return image;
}

// A grey disc with a white bar: nothing trained yet.
QImage untrained() {
    QImage image = mark(QColor(150, 150, 150));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(5, 8), QPointF(11, 8));
    return image;
}

} // namespace

std::vector<Picture> mentrixPictures() {
    return {{"zuvion.bmp", cubeFace},  {"walls.bmp", floorTiles},   {"walls2.bmp", wallPanels},
            {"black.bmp", background}, {"trained_OK.png", trained}, {"unTrained.png", untrained}};
}

} // namespace SuiteArt
