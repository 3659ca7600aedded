// The comparison behind the picture tools' --check: what another processor's
// rounding changes passes, a picture that really changed does not.

#include "tools/art/PictureTool.h"

#include "support/TempDir.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRadialGradient>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace {

// A small picture of the kind the tools draw: a gradient ground, an outlined
// antialiased disc and a translucent bar; `discShift` moves the disc only.
QImage scene(int discShift = 0, QSize size = QSize(120, 90)) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QRadialGradient ground(60, 45, 70);
    ground.setColorAt(0.0, QColor(252, 247, 236));
    ground.setColorAt(1.0, QColor(246, 236, 214, 200));
    painter.fillRect(image.rect(), ground);
    painter.setPen(QPen(QColor(61, 62, 48), 3));
    painter.setBrush(QColor(214, 200, 170));
    painter.drawEllipse(QRectF(30.5 + discShift, 20.5, 41, 37));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(190, 186, 149, 90));
    painter.drawRoundedRect(QRectF(8, 66, 100, 14), 5, 5);
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Takes `step` off the red channel of `count` distinct pixels spread over
// the picture, in premultiplied values as the comparison sees them.
QImage nudged(const QImage& picture, int count, int step) {
    QImage image = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int i = 0; i < count; ++i) {
        const int at = i * 7;
        auto* pixel = reinterpret_cast<QRgb*>(image.scanLine(at / image.width())) + at % image.width();
        *pixel = qRgba(std::max(0, qRed(*pixel) - step), qGreen(*pixel), qBlue(*pixel), qAlpha(*pixel));
    }
    return image;
}

struct Case {
    const char* what;
    std::function<QImage()> drawn;
    bool same;
};

TEST(PictureToolTest, RoundingPassesAndARealChangeFails) {
    const QImage stored = scene();
    // A nearly transparent pixel whose colour another processor's
    // unpremultiplying rounds one unit apart (0x80 against 0x7f at alpha 12).
    QImage faint = stored;
    faint.setPixel(0, 0, qRgba(0x80, 0x55, 0x40, 12));
    QImage faintElsewhere = stored;
    faintElsewhere.setPixel(0, 0, qRgba(0x7f, 0x55, 0x40, 12));
    const long long pixels = 120LL * 90;
    const Case cases[] = {
        {"the same drawing", [] { return scene(); }, true},
        {"a few values one or two apart", [&] { return nudged(nudged(stored, 13, 1), 4, 1); }, true},
        {"up to 1 % of the pixels one apart", [&] { return nudged(stored, int(pixels / 100), 1); }, true},
        {"one value three apart", [&] { return nudged(stored, 1, 3); }, false},
        {"more than 1 % of the pixels one apart", [&] { return nudged(stored, int(pixels / 100) + 1, 1); },
         false},
        {"the disc moved by a pixel", [] { return scene(1); }, false},
        {"the disc moved by four pixels", [] { return scene(4); }, false},
        {"another size", [] { return scene(0, QSize(121, 90)); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PictureTool::Difference difference = PictureTool::compare(stored, c.drawn());
        EXPECT_EQ(difference.within(), c.same)
            << difference.differingPixels << " pixels differ, by up to " << difference.largestStep;
    }
    EXPECT_TRUE(PictureTool::compare(faint, faintElsewhere).within());
    EXPECT_EQ(PictureTool::compare(faint, faintElsewhere).differingPixels, 0);
}

// The tools' check reads the committed file and compares it as they do.
TEST(PictureToolTest, TheStoredFileIsComparedInTheGivenFormat) {
    ZuvTest::TempDir dir;
    const QString path = QString::fromStdString(dir.file("scene.png"));
    ASSERT_TRUE(scene().save(path, "PNG"));
    EXPECT_TRUE(PictureTool::sameAsStored("test", path, nudged(scene(), 5, 1), QImage::Format_ARGB32));
    EXPECT_FALSE(PictureTool::sameAsStored("test", path, scene(2), QImage::Format_ARGB32));
    EXPECT_FALSE(PictureTool::sameAsStored("test", path, scene(0, QSize(120, 91)), QImage::Format_ARGB32));
    EXPECT_FALSE(PictureTool::sameAsStored("test", QString::fromStdString(dir.file("missing.png")), scene(),
                                           QImage::Format_ARGB32));
}

} // namespace
