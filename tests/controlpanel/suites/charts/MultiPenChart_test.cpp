// The multi-pen chart: pens named at construction and added while it runs,
// values and history that stay parallel to the times, the capped history
// and the window taking back from it, redraw and the axis display.

#include "controlpanel/suites/charts/MultiPenChart.h"
#include "support/DebugLines.h"
#include "support/Screenshots.h"

#include "ShownPlot.h"

#include <QFont>
#include <QSignalSpy>
#include <cmath>
#include <gtest/gtest.h>

#include <qwt_plot_curve.h>
#include <qwt_scale_div.h>
#include <qwt_scale_draw.h>

using namespace Zuvion;
using ZuvTest::ShownPlot;

namespace {

class MultiPenChartTest : public ::testing::Test {
protected:
    // On a shown plot, lets the canvas paint after the chart's first replot.
    std::unique_ptr<MultiPenChart> make(int curves, QStringList names = {}, double span = 30.0) {
        auto chart = std::make_unique<MultiPenChart>(nullptr, shown.plot, "", curves, names, 0, span,
                                                     QColor(223, 219, 192));
        if (shown.window()->isVisible()) {
            EXPECT_TRUE(shown.waitForPaint());
        }
        return chart;
    }
    // A chart as the Moodra tab builds it: no pens at first, three added.
    std::unique_ptr<MultiPenChart> makeThreePens(double span = 30.0) {
        auto chart = make(0, {}, span);
        for (const char* name : {"a", "b", "c"})
            chart->addPens({name}, 1);
        return chart;
    }
    // Samples every `step` seconds from `from`, pen i's value t/1000 + i.
    static void feed(MultiPenChart& chart, int count, double step, double from = 0.0) {
        for (int k = 0; k < count; ++k) {
            const double t = from + k * step;
            QVector<double> values;
            for (int i = 0; i < chart.curveCount(); ++i)
                values.append(t / 1000.0 + i);
            chart.append(t, values);
        }
    }
    // Every pen's values and history have one entry per time.
    static void expectParallel(const MultiPenChart& chart) {
        for (int i = 0; i < chart.curveCount(); ++i) {
            EXPECT_EQ(chart.values(i).size(), chart.times().size()) << "pen " << i;
            EXPECT_EQ(chart.historyValues().at(i).size(), chart.historyTimes().size()) << "pen " << i;
        }
    }

    ShownPlot shown;
};

TEST_F(MultiPenChartTest, ANewChartHoldsNoSamplesAndNamesItsPens) {
    struct Case {
        int curves;
        QStringList names, expected;
    } cases[] = {{2, {"x", "y"}, {"x", "y"}},
                 {3, {"x"}, {"x", "default", "default"}},
                 {1, {"x", "y"}, {"x"}},
                 {0, {}, {}}};
    for (const Case& c : cases) {
        auto chart = make(c.curves, c.names);
        EXPECT_EQ(chart->penNames(), c.expected);
        EXPECT_TRUE(chart->times().isEmpty());
        EXPECT_EQ(chart->curveCount(), c.curves);
        EXPECT_EQ(chart->historyValues().size(), c.curves);
    }
}

TEST_F(MultiPenChartTest, AddPensNamesStepCurvesAndSignalsOncePerCall) {
    auto chart = make(1, {"first"});
    QSignalSpy added(chart.get(), &MultiPenChart::pensAdded);
    chart->addPens({"second", "third"}, 2);
    EXPECT_EQ(added.count(), 1);
    EXPECT_EQ(chart->penNames(), QStringList({"first", "second", "third"}));
    ASSERT_EQ(chart->curveCount(), 3);
    EXPECT_EQ(chart->curve(1)->style(), QwtPlotCurve::Steps);
    EXPECT_FALSE(chart->curve(2)->testCurveAttribute(QwtPlotCurve::Fitted));
    EXPECT_EQ(chart->curve(1)->plot(), shown.plot);
}

// Pens added to an emptied chart draw each value at its own time: the newest
// point of every curve after a redraw is (span, newest value).
TEST_F(MultiPenChartTest, PensAddedToAnEmptyChartDrawEachValueAtItsOwnTime) {
    auto chart = makeThreePens();
    feed(*chart, 5, 1.0);
    expectParallel(*chart);
    chart->redraw();
    for (int i = 0; i < 3; ++i) {
        const QwtPlotCurve* curve = chart->curve(i);
        ASSERT_EQ(curve->dataSize(), 5u);
        EXPECT_EQ(curve->sample(4), QPointF(30.0, 0.004 + i));
        EXPECT_EQ(curve->sample(0), QPointF(26.0, 0.0 + i));
    }
}

// A pen added to a chart that holds samples gets 0 for each of them, in the
// window and in the history, and the chart prunes past them without harm.
TEST_F(MultiPenChartTest, APenAddedToAChartWithSamplesStaysParallelToItsTimes) {
    ASSERT_TRUE(shown.show());
    auto chart = make(1, {"first"});
    feed(*chart, 20, 1.0);
    ASSERT_EQ(chart->times().size(), 20);
    chart->addPens({"late"}, 1);
    expectParallel(*chart);
    EXPECT_EQ(chart->values(1), QList<double>(QVector<double>(20, 0.0).toList()));
    feed(*chart, 60, 1.0, 20.0); // the first samples leave the window
    expectParallel(*chart);
    EXPECT_EQ(chart->times().first(), 49.0);
    EXPECT_EQ(chart->values(1).last(), 0.079 + 1);
    chart->setTimeSpan(300.0); // takes the late pen's zeros back from the history
    expectParallel(*chart);
    EXPECT_EQ(chart->times().first(), 0.0);
    EXPECT_EQ(chart->values(1).first(), 0.0);
}

TEST_F(MultiPenChartTest, ARefusedVectorChangesNeitherWindowNorHistory) {
    auto chart = makeThreePens();
    feed(*chart, 10, 1.0);
    const QList<double> times = chart->times();
    const QVector<double> history = chart->historyTimes();
    ZuvTest::DebugLines debug;
    chart->append(100.0, {1.0, 2.0}); // would prune the whole window if it went on
    EXPECT_TRUE(debug.contains("RealTimeChart :: Size of value does not agree with number of plots."));
    EXPECT_EQ(chart->times(), times);
    EXPECT_EQ(chart->historyTimes(), history);
}

// 23041 samples, 0.125 s apart, on a shown 30-s chart: the history keeps the
// newest 23040; widening to 300 s takes 300 s of them back, down to the first
// at the window's left edge, and narrowing drops them again.
TEST_F(MultiPenChartTest, KeepsTheNewest23040SamplesAndTakesThemBackWhenWidened) {
    ASSERT_TRUE(shown.show());
    auto chart = makeThreePens();
    const double step = 0.125;
    feed(*chart, 23041, step);
    ASSERT_EQ(chart->historyTimes().size(), MultiPenChart::HISTORY_CAPACITY);
    EXPECT_EQ(chart->historyTimes().first(), step);
    EXPECT_EQ(chart->historyTimes().last(), 23040 * step);
    expectParallel(*chart);
    EXPECT_EQ(chart->times().size(), 241);

    chart->setTimeSpan(300.0);
    EXPECT_EQ(chart->times().size(), 2401);
    EXPECT_EQ(chart->times().first(), 23040 * step - 300.0);
    const int offset = chart->historyTimes().size() - chart->times().size();
    for (int k = 0; k < chart->times().size(); k += 97) {
        EXPECT_EQ(chart->times().at(k), chart->historyTimes().at(offset + k));
        EXPECT_EQ(chart->values(2).at(k), chart->historyValues().at(2).at(offset + k));
    }
    EXPECT_EQ(chart->curve(0)->dataSize(), 2401u);

    chart->setTimeSpan(30.0);
    EXPECT_EQ(chart->times().size(), 241);
    EXPECT_EQ(chart->times().first(), 23040 * step - 30.0);
}

TEST_F(MultiPenChartTest, ClearHistoryKeepsOneEmptyHistoryPerPen) {
    auto chart = makeThreePens();
    feed(*chart, 10, 1.0);
    chart->clearHistory();
    chart->clearData();
    EXPECT_TRUE(chart->times().isEmpty());
    EXPECT_TRUE(chart->historyTimes().isEmpty());
    ASSERT_EQ(chart->historyValues().size(), 3);
    expectParallel(*chart);
    feed(*chart, 3, 1.0, 50.0);
    EXPECT_EQ(chart->historyTimes(), QVector<double>({50.0, 51.0, 52.0}));
    expectParallel(*chart);
}

TEST_F(MultiPenChartTest, RedrawShowsTheStoredSamplesOnTheShownCanvas) {
    ASSERT_TRUE(shown.show());
    auto chart = makeThreePens();
    const QColor colours[] = {QColor(0xfd, 0x7f, 0x2b), QColor(0x66, 0x66, 0x66), QColor(0x63, 0xc0, 0xf4)};
    for (int i = 0; i < 3; ++i)
        chart->setPenColor(i, colours[i], 3);
    // Values within the plot's -0.2 .. 1.2.
    for (int k = 0; k < 100; ++k)
        chart->append(k * 0.25, {0.2 + 0.001 * k, 0.5, 0.8 - 0.001 * k});
    chart->redraw();
    EXPECT_EQ(shown.plot->axisScaleDiv(QwtPlot::xBottom).upperBound(), 30.0);
    const QImage image = shown.canvasImage();
    for (const QColor& colour : colours)
        EXPECT_GT(ZuvTest::countPixels(image, colour), 200) << colour.name().toStdString();
    // The snapshot now holds the replotted curves, so scrolling goes on from them.
    ASSERT_NE(chart->snapshot(), nullptr);
    const QImage snapshot = chart->snapshot()->toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_GT(ZuvTest::countPixels(snapshot, colours[1]), 200);
}

// Twenty seconds of samples every 100 ms, each shown as the Moodra tab shows
// them: the scrolled picture holds all three traces across two thirds of the
// canvas, with no replot.
TEST_F(MultiPenChartTest, ScrollsThreeTracesAcrossTheShownCanvas) {
    ASSERT_TRUE(shown.show());
    auto chart = makeThreePens();
    const QColor colours[] = {QColor(0xfd, 0x7f, 0x2b), QColor(0x66, 0x66, 0x66), QColor(0x63, 0xc0, 0xf4)};
    for (int i = 0; i < 3; ++i)
        chart->setPenColor(i, colours[i], 3);
    for (int k = 0; k <= 200; ++k) {
        const double t = 0.1 * k;
        chart->append(
            t, {0.8 + 0.15 * std::sin(t), 0.5 + 0.1 * std::sin(t / 3.0), 0.2 + 0.15 * std::cos(t / 2.0)});
        chart->repaint();
    }
    const QImage image = shown.canvasImage();
    ASSERT_TRUE(image.save(ZuvTest::screenshotPath("MultiPenChart-scrolling")));
    const double perSecond = shown.plot->canvasMap(QwtPlot::xBottom).transform(1.0) -
                             shown.plot->canvasMap(QwtPlot::xBottom).transform(0.0);
    const int right = qRound(shown.plot->canvasMap(QwtPlot::xBottom).transform(30.0));
    for (const QColor& colour : colours) {
        SCOPED_TRACE(colour.name().toStdString());
        EXPECT_GT(ZuvTest::countPixels(image, colour), 1000);
        // The first drawn segment (0.1 s to 0.2 s) sits 19.9 s left of the edge.
        EXPECT_NEAR(ZuvTest::leftmostColumn(image, colour), right - 19.9 * perSecond, 3.0);
        EXPECT_GE(ZuvTest::rightmostColumn(image, colour), right - 1);
    }
    EXPECT_EQ(QColor(image.pixel(ShownPlot::WIDTH / 10, 2)), QColor(243, 243, 243)); // untouched background
}

TEST_F(MultiPenChartTest, AShownLeftAxisHasMajorTicksOnlyInASmallFont) {
    auto chart = make(1, {"a"});
    chart->showAxis(QwtPlot::yLeft, true);
    EXPECT_TRUE(shown.plot->axisEnabled(QwtPlot::yLeft));
    const QwtScaleDiv div = shown.plot->axisScaleDiv(QwtPlot::yLeft);
    EXPECT_EQ(div.lowerBound(), -0.2);
    EXPECT_EQ(div.upperBound(), 1.2);
    EXPECT_TRUE(div.ticks(QwtScaleDiv::MinorTick).isEmpty());
    EXPECT_TRUE(div.ticks(QwtScaleDiv::MediumTick).isEmpty());
    EXPECT_FALSE(div.ticks(QwtScaleDiv::MajorTick).isEmpty());
    EXPECT_EQ(shown.plot->axisFont(QwtPlot::yLeft).pointSize(), 6);
    const QwtScaleDraw* draw = shown.plot->axisScaleDraw(QwtPlot::yLeft);
    EXPECT_FALSE(draw->hasComponent(QwtAbstractScaleDraw::Backbone));
    EXPECT_EQ(draw->minimumExtent(), 24.0);
    chart->showAxis(QwtPlot::yLeft, false);
    chart->showAxis(QwtPlot::xBottom, true);
    EXPECT_FALSE(shown.plot->axisEnabled(QwtPlot::yLeft));
    EXPECT_TRUE(shown.plot->axisEnabled(QwtPlot::xBottom));
}

} // namespace
