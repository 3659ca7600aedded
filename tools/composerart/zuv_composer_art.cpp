// Draws the simulator's pictures from plain shapes: the window background,
// the status bar, the head seen from above with a spot under each sensor
// indicator, and the About icon. Run once to write them into
// Resources/ZuvComposer/; with --check the committed files are compared
// with what this program draws, within the rounding that differs from one
// processor to another.
//
//   zuv_composer_art --out DIR
//   zuv_composer_art --check DIR

#include "tools/art/PictureTool.h"

#include <QColor>
#include <QDataStream>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPoint>
#include <QRadialGradient>
#include <QString>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

const QColor kKhaki(190, 186, 149); // the buttons' colour of the style sheet
const QColor kDarkKhaki(61, 62, 48);
const QColor kSkin(246, 236, 214);
const QColor kSpot(214, 200, 170);

// Top-left corners of the 36 x 36 indicators that the simulator lays over
// the head picture, in the picture's own pixels.
const std::vector<QPoint> kIndicatorCorners = {
    {73, 230},  {309, 230}, {123, 60},  {75, 111},  {156, 105}, {105, 142}, {55, 185},  {101, 284},
    {152, 332}, {230, 332}, {279, 284}, {325, 185}, {277, 142}, {226, 105}, {307, 111}, {259, 60}};

QImage background() {
    QImage image(418, 700, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, 700);
    fill.setColorAt(0.0, QColor(232, 229, 210));
    fill.setColorAt(0.55, QColor(247, 246, 238));
    fill.setColorAt(1.0, QColor(226, 222, 198));
    painter.fillRect(image.rect(), fill);
    // Three soft waves along the foot of the window.
    for (int i = 0; i < 3; ++i) {
        QPainterPath wave;
        const int base = 640 + 18 * i;
        wave.moveTo(0, base);
        wave.cubicTo(140, base - 40 + 10 * i, 280, base + 30 - 10 * i, 418, base - 12);
        wave.lineTo(418, 700);
        wave.lineTo(0, 700);
        wave.closeSubpath();
        QColor tint = kKhaki;
        tint.setAlpha(60 + 40 * i);
        painter.fillPath(wave, tint);
    }
    // A band behind the mode tabs.
    QLinearGradient band(0, 0, 418, 0);
    band.setColorAt(0.0, QColor(214, 209, 178));
    band.setColorAt(1.0, QColor(240, 238, 226));
    painter.fillRect(QRect(0, 0, 418, 6), band);
    return image;
}

QImage statusBar() {
    QImage image(418, 18, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient fill(0, 0, 0, 18);
    fill.setColorAt(0.0, QColor(226, 222, 198));
    fill.setColorAt(1.0, kKhaki);
    painter.fillRect(image.rect(), fill);
    painter.setPen(kDarkKhaki);
    painter.drawLine(0, 0, 417, 0);
    return image;
}

QImage head() {
    QImage image(419, 381, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPen outline(kDarkKhaki, 3);
    painter.setPen(outline);
    painter.setBrush(kSkin);
    // Ears, then the nose, then the head over their inner halves.
    painter.drawEllipse(QRectF(40, 178, 34, 84));
    painter.drawEllipse(QRectF(344, 178, 34, 84));
    QPainterPath nose;
    nose.moveTo(186, 44);
    nose.lineTo(209, 6);
    nose.lineTo(232, 44);
    nose.closeSubpath();
    painter.drawPath(nose);
    QRadialGradient shade(209, 170, 190);
    shade.setColorAt(0.0, QColor(252, 247, 236));
    shade.setColorAt(1.0, kSkin);
    painter.setBrush(shade);
    painter.drawEllipse(QRectF(57, 30, 304, 346));
    // The midline from nose to neck.
    painter.setPen(QPen(kSpot, 1, Qt::DashLine));
    painter.drawLine(209, 34, 209, 372);
    // A spot under each indicator, a little larger than the circle.
    painter.setPen(QPen(kKhaki, 2));
    painter.setBrush(kSpot);
    for (const QPoint& corner : kIndicatorCorners)
        painter.drawEllipse(QPointF(corner.x() + 18, corner.y() + 18), 19, 19);
    return image;
}

// Opaque: a 32-bit BMP without an alpha mask reads back without alpha.
QImage icon() {
    QImage image(48, 48, QImage::Format_ARGB32);
    image.fill(QColor(236, 233, 216));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QRadialGradient disc(20, 18, 30);
    disc.setColorAt(0.0, QColor(255, 196, 92));
    disc.setColorAt(1.0, QColor(232, 122, 20));
    painter.setPen(QPen(kDarkKhaki, 2));
    painter.setBrush(disc);
    painter.drawEllipse(QRectF(2, 2, 44, 44));
    QPainterPath wave;
    wave.moveTo(9, 26);
    wave.cubicTo(15, 10, 19, 40, 24, 24);
    wave.cubicTo(29, 8, 33, 38, 39, 22);
    painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(wave);
    return image;
}

// A 32-bit uncompressed BMP (the icon's format), bottom-up rows of B, G, R, A.
QByteArray bmp32(const QImage& picture) {
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    const quint32 pixelBytes = static_cast<quint32>(image.width() * image.height() * 4);
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("BM", 2);
    out << quint32(14 + 40 + pixelBytes) << quint16(0) << quint16(0) << quint32(14 + 40);
    out << quint32(40) << qint32(image.width()) << qint32(image.height()) << quint16(1) << quint16(32)
        << quint32(0) << pixelBytes << qint32(2835) << qint32(2835) << quint32(0) << quint32(0);
    for (int y = image.height() - 1; y >= 0; --y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            out << quint8(qBlue(p)) << quint8(qGreen(p)) << quint8(qRed(p)) << quint8(qAlpha(p));
        }
    }
    return bytes;
}

struct Picture {
    const char* name;
    std::function<QImage()> draw;
};

const std::vector<Picture> kPictures = {{"zuvComposer_backgroundSplash.png", background},
                                        {"zuvComposer_statusBar.png", statusBar},
                                        {"headLargeSplash_resized.png", head},
                                        {"zuvion_icon.bmp", icon}};

bool write(const QString& folder) {
    for (const Picture& picture : kPictures) {
        const QString path = folder + QLatin1Char('/') + QLatin1String(picture.name);
        const QImage image = picture.draw();
        bool ok = false;
        if (path.endsWith(QLatin1String(".bmp"))) {
            QFile file(path);
            ok = file.open(QIODevice::WriteOnly) && file.write(bmp32(image)) > 0;
        } else {
            ok = image.save(path, "PNG");
        }
        if (!ok) {
            std::fprintf(stderr, "zuv_composer_art: cannot write %s\n", qPrintable(path));
            return false;
        }
    }
    return true;
}

bool check(const QString& folder) {
    bool same = true;
    for (const Picture& picture : kPictures) {
        const QString path = folder + QLatin1Char('/') + QLatin1String(picture.name);
        same = PictureTool::sameAsStored("zuv_composer_art", path, picture.draw(), QImage::Format_ARGB32) &&
               same;
    }
    return same;
}

} // namespace

int main(int argc, char** argv) {
    return PictureTool::run(argc, argv, "zuv_composer_art", write, check);
}
