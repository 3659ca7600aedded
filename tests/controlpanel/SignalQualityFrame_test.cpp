// The contact-quality map drawn into pictures: the colour of each level, the
// reference pair and the electrodes a layout leaves out, the canvas centred
// in tall and wide frames, a partial repaint, the harness layouts and the
// head picture behind them.

#include "controlpanel/SignalQualityFrame.h"
#include "support/SharedGuiApplication.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <array>
#include <cmath>

using namespace Zuvion;

namespace {

using Levels = std::array<int, ZS_CONTACT_QUALITY_CHANNELS>;
const QColor BACKGROUND(64, 32, 64);
const QColor GREEN(0, 255, 0);
// Contact-quality entries of the state record.
constexpr int CMS = 0, DRL = 1, FP1 = 2, AF3 = 3, T7 = 7, FP2 = 17;

class MapTest : public ::testing::Test {
protected:
    QImage draw(QSize size, const Levels& levels) {
        frame.resize(size);
        frame.setContactQuality(levels.data());
        return frame.grab().toImage();
    }
    static Levels all(int level) {
        Levels levels;
        levels.fill(level);
        return levels;
    }
    // The colour at a canvas point of a frame of the size.
    static QColor at(const QImage& image, double x, double y) {
        const double s = std::min(image.width() / 384.0, image.height() / 384.0);
        const double ox = std::max(0.0, image.width() / 2.0 - 192 * s);
        const double oy = std::max(0.0, image.height() / 2.0 - 192 * s);
        return image.pixelColor(static_cast<int>(std::lround(ox + x * s)),
                                static_cast<int>(std::lround(oy + y * s)));
    }

    QApplication& app = ZuvTest::sharedGuiApplication();
    SignalQualityFrame frame;
};

TEST_F(MapTest, TheBuildsHarnessGivesTheFifteenSensorLayout) {
    EXPECT_EQ(frame.sensorPositions().size(), 15);
    EXPECT_EQ(frame.contactQuality(), QVector<int>(ZS_CONTACT_QUALITY_CHANNELS, 0));
}

TEST_F(MapTest, EachLevelHasItsColourAndUnknownLevelsAreRed) {
    const std::vector<std::pair<int, QColor>> cases = {
        {0, Qt::black}, {1, QColor(255, 0, 0)}, {2, QColor(255, 140, 0)}, {3, QColor(255, 255, 0)},
        {4, GREEN},     {7, QColor(255, 0, 0)}, {-1, QColor(255, 0, 0)}};
    for (const auto& [level, colour] : cases) {
        const QImage image = draw({384, 384}, all(level));
        EXPECT_EQ(at(image, 113, 46), colour) << "AF3 at level " << level;
        EXPECT_EQ(at(image, 37, 202), colour) << "T7 at level " << level;
    }
}

TEST_F(MapTest, TheReferenceLevelColoursBothReferencesAndDrlDoesNotShow) {
    Levels levels = all(4);
    levels[CMS] = 2;
    const QImage image = draw({384, 384}, levels);
    EXPECT_EQ(at(image, 58, 258), QColor(255, 140, 0));
    EXPECT_EQ(at(image, 58 + 272, 258), QColor(255, 140, 0));

    // DRL, FP1 and FP2 have no circle: their levels change nothing.
    Levels hidden = levels;
    hidden[DRL] = hidden[FP1] = hidden[FP2] = 1;
    EXPECT_EQ(draw({384, 384}, hidden), image);
}

TEST_F(MapTest, TheCanvasIsCentredOnTheLongerSide) {
    const double s = 200.0 / 384;
    const QImage tall = draw({200, 400}, all(4));
    EXPECT_EQ(tall.pixelColor(std::lround(113 * s), std::lround(100 + 46 * s)), GREEN);
    EXPECT_EQ(tall.pixelColor(std::lround(113 * s), std::lround(46 * s)), BACKGROUND)
        << "nothing above the canvas";

    const QImage wide = draw({400, 200}, all(4));
    EXPECT_EQ(wide.pixelColor(std::lround(100 + 113 * s), std::lround(46 * s)), GREEN);
    EXPECT_EQ(wide.pixelColor(std::lround(113 * s), std::lround(46 * s)), BACKGROUND) << "nothing left of it";
}

// A repaint of part of the frame draws that part of the same map, not the
// whole map squeezed into the part.
TEST_F(MapTest, APartialRepaintDrawsTheSameMap) {
    Levels levels = all(4);
    levels[AF3] = 1;
    const QImage whole = draw({306, 346}, levels);
    QImage part(whole.size(), whole.format());
    part.fill(Qt::transparent);
    const QRect region(60, 0, 150, 120);
    frame.render(&part, region.topLeft(), QRegion(region));
    int differing = 0;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
            differing += part.pixel(x, y) != whole.pixel(x, y);
    EXPECT_EQ(differing, 0);
}

TEST_F(MapTest, AnUnknownHarnessShowsOnlyTheBackground) {
    frame.setHarness(4);
    EXPECT_TRUE(frame.sensorPositions().isEmpty());
    const QImage image = draw({306, 346}, all(4));
    QImage plain(image.size(), image.format());
    plain.fill(BACKGROUND);
    EXPECT_EQ(image, plain);
}

TEST_F(MapTest, TheSecondHarnessDrawsItsOwnLayout) {
    frame.setHarness(1);
    EXPECT_EQ(frame.sensorPositions().size(), 17);
    Levels levels = all(4);
    levels[T7] = 3;
    levels[CMS] = 1;
    const QImage image = draw({384, 384}, levels);
    // T7 is stored at (124, 190) and drawn in the square right of it, over
    // part of the first reference circle around (159, 188).
    EXPECT_EQ(at(image, 124 + 30, 190), QColor(255, 255, 0));
    EXPECT_EQ(at(image, 159 + 15, 188), QColor(255, 0, 0));
    EXPECT_EQ(at(image, 159 + 55, 188), QColor(255, 0, 0));
}

TEST_F(MapTest, TheHeadPictureFillsTheFrame) {
    QImage picture(40, 10, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QPainter(&picture).fillRect(20, 0, 20, 10, Qt::red);
    frame.resize(200, 100);
    frame.setBackgroundPixmap(QPixmap::fromImage(picture));
    const QImage image = draw({200, 100}, all(0));
    EXPECT_EQ(image.pixelColor(5, 50), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(195, 50), QColor(Qt::red));
}

} // namespace
