// The base chart on a shown 664 x 95 plot: refused vectors, the window's
// edges, time going back, the switch from storing to scrolling, the pixel
// rule of the scrolling append and what the canvas shows after it.

#include "controlpanel/suites/charts/MultiPenChart.h"
#include "controlpanel/suites/charts/RealTimeChart.h"
#include "support/DebugLines.h"
#include "support/GuiTestApplication.h"

#include "ShownPlot.h"

#include <gtest/gtest.h>

#include <qwt_plot_curve.h>
#include <qwt_scale_map.h>

using namespace Zuvion;
using ZuvTest::ShownPlot;

namespace {

const QColor RED(255, 0, 0);

QList<double> listOf(std::initializer_list<double> values) {
    return QList<double>(values);
}

class RealTimeChartTest : public ::testing::Test {
protected:
    // A three-curve chart over 30 s, in storing mode (its plot not shown yet).
    void make(int curves = 3) {
        chart = std::make_unique<RealTimeChart>(nullptr, shown.plot, "test", curves, 0, 30.0);
        if (shown.window()->isVisible()) {
            EXPECT_TRUE(shown.waitForPaint());
        }
    }
    // Stores a first sample at `t`, then shows the plot, which makes the
    // chart draw what it stored and leave its storing mode.
    void startScrolling(double t = 0.0, double value = 0.5) {
        chart->append(t, QVector<double>(chart->curveCount(), value));
        ASSERT_TRUE(shown.show());
        ASSERT_TRUE(waitUntilDrawn());
    }
    // The chart draws its stored window once the plot has shown.
    bool waitUntilDrawn() {
        return QTest::qWaitFor([this] { return !chart->needsFullRedraw(); }, 20000) && shown.waitForPaint();
    }
    // Appends and shows the result as the Moodra tab does.
    void appendShown(double t, double value) {
        chart->append(t, QVector<double>(chart->curveCount(), value));
        chart->repaint();
    }
    // Pixels per second of the x axis, as the chart's own map gives them.
    double pixelsPerSecond() const {
        const QwtScaleMap map = shown.plot->canvasMap(QwtPlot::xBottom);
        return map.transform(1.0) - map.transform(0.0);
    }

    ShownPlot shown;
    std::unique_ptr<RealTimeChart> chart;
};

TEST_F(RealTimeChartTest, StartsWithOneZeroSampleAndRefusesValueVectorsOfAnotherLength) {
    make();
    EXPECT_EQ(chart->times(), listOf({0.0}));
    chart->append(1.0, {0.1, 0.2, 0.3});
    for (int size : {2, 4}) {
        ZuvTest::DebugLines debug;
        chart->append(2.0, QVector<double>(size, 0.9));
        EXPECT_TRUE(debug.contains("RealTimeChart :: Size of value does not agree with number of plots."))
            << size;
        EXPECT_EQ(chart->times(), listOf({0.0, 1.0})) << size;
        EXPECT_EQ(chart->values(2), listOf({0.0, 0.3})) << size;
    }
}

TEST_F(RealTimeChartTest, StoresEverySampleUntilThePlotIsSeenThenScrolls) {
    make(1);
    chart->append(1.0, {0.1});
    chart->append(1.001, {0.2}); // far closer than a pixel: stored all the same
    EXPECT_TRUE(chart->needsFullRedraw());
    EXPECT_EQ(chart->snapshot(), nullptr);
    EXPECT_EQ(chart->times(), listOf({0.0, 1.0, 1.001}));

    ASSERT_TRUE(shown.show());
    ASSERT_TRUE(waitUntilDrawn());
    const double pixel = 1.0 / pixelsPerSecond();
    chart->append(1.001 + 2 * pixel, {0.3});
    EXPECT_EQ(chart->values(0), listOf({0.0, 0.1, 0.2, 0.3}));
    // It scrolls a picture of what the canvas shows.
    ASSERT_NE(chart->snapshot(), nullptr);
    EXPECT_EQ(chart->snapshot()->size(), shown.canvas()->size());
}

// Twenty seconds of samples stored while the plot was hidden: its first
// showing draws them all, with no further sample, and scrolling goes on from
// that picture; so does a resize, at the new size.
TEST_F(RealTimeChartTest, TheFirstShowingAndAResizeDrawTheWholeStoredWindow) {
    make(1);
    chart->setPenColor(0, RED, 2);
    for (int k = 1; k <= 200; ++k)
        chart->append(0.1 * k, {0.5});
    ASSERT_TRUE(shown.show());
    ASSERT_TRUE(waitUntilDrawn());
    const auto column = [this](double t) {
        return qRound(shown.plot->canvasMap(QwtPlot::xBottom).transform(30.0 - (20.0 - t)));
    };
    QImage image = shown.canvasImage();
    EXPECT_NEAR(ZuvTest::leftmostColumn(image, RED), column(0.0), 2.0) << "from the constructor's sample";
    EXPECT_GE(ZuvTest::rightmostColumn(image, RED), column(20.0) - 1);

    appendShown(21.0, 0.5);
    image = shown.canvasImage();
    EXPECT_NEAR(ZuvTest::leftmostColumn(image, RED), column(-1.0), 2.0) << "moved on by one second";

    shown.plot->resize(ShownPlot::WIDTH / 2, ShownPlot::HEIGHT);
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return chart->snapshot()->width() < ShownPlot::WIDTH / 2 + 1; }, 20000));
    ASSERT_TRUE(shown.waitForPaint());
    EXPECT_EQ(chart->snapshot()->size(), shown.canvas()->size());
    appendShown(22.0, 0.5);
    image = shown.canvasImage();
    const int right = qRound(shown.plot->canvasMap(QwtPlot::xBottom).transform(30.0));
    EXPECT_NEAR(ZuvTest::leftmostColumn(image, RED),
                shown.plot->canvasMap(QwtPlot::xBottom).transform(30.0 - 22.0), 2.0);
    EXPECT_GE(ZuvTest::rightmostColumn(image, RED), right - 1);
}

// A sample exactly span seconds older than the newest stays; a little older
// is pruned. The same in both modes.
TEST_F(RealTimeChartTest, KeepsASampleExactlyOneSpanOld) {
    for (bool scrolling : {false, true}) {
        SCOPED_TRACE(scrolling ? "scrolling" : "storing");
        make(1);
        if (scrolling)
            startScrolling(0.0);
        chart->append(10.0, {0.1});
        chart->append(40.0, {0.2});
        EXPECT_EQ(chart->times(), listOf({10.0, 40.0}));
        chart->append(40.5, {0.3});
        EXPECT_EQ(chart->times(), listOf({40.0, 40.5}));
        EXPECT_EQ(chart->values(0), listOf({0.2, 0.3}));
        shown.hide();
    }
}

TEST_F(RealTimeChartTest, ATimeBeforeTheNewestEmptiesTheWindowThenStoresTheSample) {
    for (bool scrolling : {false, true}) {
        SCOPED_TRACE(scrolling ? "scrolling" : "storing");
        make(2);
        if (scrolling)
            startScrolling(0.0);
        chart->append(5.0, {0.1, 0.2});
        chart->append(6.0, {0.3, 0.4});
        chart->append(3.0, {0.5, 0.6});
        EXPECT_EQ(chart->times(), listOf({3.0}));
        EXPECT_EQ(chart->values(0), listOf({0.5}));
        EXPECT_EQ(chart->values(1), listOf({0.6}));
        shown.hide();
    }
}

TEST_F(RealTimeChartTest, ScrollingDropsASampleLessThanAPixelAfterTheNewest) {
    make(1);
    startScrolling(0.0);
    const double pixel = 1.0 / pixelsPerSecond();
    ASSERT_GT(pixel, 0.03); // about 45 ms at 30 s over 664 pixels
    chart->append(1.0, {0.1});
    chart->append(1.0 + pixel / 4.0, {0.2});
    // The constructor's sample, the one that started the scrolling, then 1.0.
    EXPECT_EQ(chart->times(), listOf({0.0, 0.0, 1.0}));
    chart->append(1.0 + 1.5 * pixel, {0.3});
    EXPECT_EQ(chart->times(), listOf({0.0, 0.0, 1.0, 1.0 + 1.5 * pixel}));
    EXPECT_EQ(chart->values(0), listOf({0.0, 0.5, 0.1, 0.3}));
}

TEST_F(RealTimeChartTest, ScrollingMovesThePictureLeftByTheElapsedPixels) {
    make(1);
    chart->setPenColor(0, RED, 2);
    startScrolling(0.0);
    appendShown(1.0, 0.5);
    const QImage first = shown.canvasImage();
    const int right = qRound(shown.plot->canvasMap(QwtPlot::xBottom).transform(30.0));
    EXPECT_GE(ZuvTest::rightmostColumn(first, RED), right - 1);
    const int left1 = ZuvTest::leftmostColumn(first, RED);

    appendShown(2.0, 0.5);
    const QImage second = shown.canvasImage();
    const int left2 = ZuvTest::leftmostColumn(second, RED);
    const double perSecond = pixelsPerSecond();
    EXPECT_NEAR(left1 - left2, perSecond, 1.0);
    EXPECT_GE(ZuvTest::rightmostColumn(second, RED), right - 1);
    // One continuous line from the first segment's start to the right edge.
    for (int x = left2 + 1; x < right - 1; ++x)
        EXPECT_GT(ZuvTest::countPixels(second, RED, x, x + 1), 0) << x;
    // The canvas keeps its frame.
    EXPECT_EQ(QColor(second.pixel(0, 40)), QColor(Qt::black));
}

// After a replot the canvas has no picture until it paints: an append then
// stores nothing, and the next one after the paint goes on.
TEST_F(RealTimeChartTest, StoresNothingWhileTheCanvasHasNoPicture) {
    make(1);
    startScrolling(0.0);
    chart->replot();
    chart->append(1.0, {0.2});
    EXPECT_EQ(chart->times(), listOf({0.0, 0.0}));
    ASSERT_TRUE(shown.waitForPaint());
    chart->append(1.0, {0.2});
    EXPECT_EQ(chart->times(), listOf({0.0, 0.0, 1.0}));
}

TEST_F(RealTimeChartTest, ClearDataEmptiesTheWindowAndBlanksThePicture) {
    make(1);
    chart->setPenColor(0, RED, 2);
    startScrolling(0.0);
    appendShown(1.0, 0.5);
    ASSERT_GT(ZuvTest::countPixels(chart->snapshot()->toImage().convertToFormat(QImage::Format_RGB32), RED),
              0);
    chart->clearData();
    EXPECT_TRUE(chart->times().isEmpty());
    EXPECT_TRUE(chart->values(0).isEmpty());
    EXPECT_EQ(ZuvTest::countPixels(chart->snapshot()->toImage().convertToFormat(QImage::Format_RGB32), RED),
              0);
    EXPECT_FALSE(chart->needsFullRedraw());
}

TEST_F(RealTimeChartTest, SpansOfZeroOrLessAreIgnoredAndLongOnesClamped) {
    make(1);
    struct Case {
        double asked, kept;
    } cases[] = {{0.0, 30.0}, {-5.0, 30.0}, {300.0, 300.0}, {900.0, 600.0}, {600.0, 600.0}, {30.0, 30.0}};
    for (const Case& c : cases) {
        chart->setTimeSpan(c.asked);
        EXPECT_EQ(chart->timeSpan(), c.kept) << c.asked;
        EXPECT_EQ(shown.plot->axisScaleDiv(QwtPlot::xBottom).upperBound(), c.kept) << c.asked;
    }
}

TEST_F(RealTimeChartTest, ANewSpanRedrawsTheStoredSamplesAgainstIt) {
    make(1);
    chart->append(10.0, {0.25});
    chart->append(20.0, {0.75});
    chart->setTimeSpan(60.0);
    const QwtPlotCurve* curve = chart->curve(0);
    ASSERT_EQ(curve->dataSize(), 3u);
    EXPECT_EQ(curve->sample(0), QPointF(40.0, 0.0));
    EXPECT_EQ(curve->sample(1), QPointF(50.0, 0.25));
    EXPECT_EQ(curve->sample(2), QPointF(60.0, 0.75));
}

} // namespace
