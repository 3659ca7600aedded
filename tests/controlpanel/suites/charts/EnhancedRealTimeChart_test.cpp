// The enhanced chart (the Facior expression chart's kind): repeat
// suppression, the x axis that follows the real time, its own window and
// the guide lines it attaches.

#include "controlpanel/suites/charts/EnhancedRealTimeChart.h"

#include "ShownPlot.h"

#include <gtest/gtest.h>

#include <qwt_plot_curve.h>
#include <qwt_plot_marker.h>
#include <qwt_scale_div.h>

using namespace Zuvion;
using ZuvTest::ShownPlot;

namespace {

constexpr int CURVES = 9;

QVector<double> sample(double base) {
    QVector<double> values;
    for (int i = 0; i < CURVES; ++i)
        values.append(base + i);
    return values;
}

TEST(EnhancedRealTimeChart, WithRepeatSuppressionDropsOnlyASampleEqualInEveryPen) {
    ShownPlot shown;
    for (int changed : {0, 4, 8}) {
        EnhancedRealTimeChart chart(nullptr, shown.plot, "", true, CURVES, 0, 10.0);
        chart.append(1.0, sample(0.5));
        chart.append(1.1, sample(0.5));
        EXPECT_EQ(chart.sampleTimes(), QVector<double>({1.0})) << changed;
        QVector<double> third = sample(0.5);
        third[changed] += 0.25;
        chart.append(1.2, third);
        EXPECT_EQ(chart.sampleTimes(), QVector<double>({1.0, 1.2})) << changed;
        EXPECT_EQ(chart.sampleValues(changed).last(), 0.75 + changed);
    }
    EnhancedRealTimeChart keeping(nullptr, shown.plot, "", false, CURVES, 0, 10.0);
    keeping.append(1.0, sample(0.5));
    keeping.append(1.1, sample(0.5));
    EXPECT_EQ(keeping.sampleTimes(), QVector<double>({1.0, 1.1}));
}

TEST(EnhancedRealTimeChart, TheXAxisFollowsTheNewestSampleOverItsOwnWindow) {
    ShownPlot shown;
    ASSERT_TRUE(shown.show());
    EnhancedRealTimeChart chart(nullptr, shown.plot, "", false, CURVES, 0, 10.0);
    EXPECT_TRUE(chart.sampleTimes().isEmpty());
    ASSERT_EQ(chart.curveCount(), CURVES);
    for (int k = 0; k <= 40; ++k)
        chart.append(100.0 + k * 0.5, sample(k));
    chart.replot();
    const QwtScaleDiv x = shown.plot->axisScaleDiv(QwtPlot::xBottom);
    EXPECT_EQ(x.lowerBound(), 110.0);
    EXPECT_EQ(x.upperBound(), 120.0);
    // 110 is exactly one span old and stays.
    ASSERT_EQ(chart.sampleTimes().size(), 21);
    EXPECT_EQ(chart.sampleTimes().first(), 110.0);
    for (int i = 0; i < CURVES; ++i) {
        const QwtPlotCurve* curve = chart.curve(i);
        ASSERT_EQ(curve->dataSize(), 21u);
        EXPECT_EQ(curve->sample(20), QPointF(120.0, 40.0 + i));
        EXPECT_EQ(curve->sample(0), QPointF(110.0, 20.0 + i));
    }
    // A time before the oldest sample empties the window.
    chart.append(50.0, sample(0));
    EXPECT_EQ(chart.sampleTimes(), QVector<double>({50.0}));
    chart.resetData();
    EXPECT_TRUE(chart.sampleTimes().isEmpty());
    EXPECT_TRUE(chart.sampleValues(CURVES - 1).isEmpty());
}

TEST(EnhancedRealTimeChart, AttachesItsGuideLinesInZOrderAndSetsCurveStyles) {
    ShownPlot shown;
    EnhancedRealTimeChart chart(nullptr, shown.plot, "", false, 2, 3, 10.0);
    chart.append(1.0, {0.1, 0.2});
    int lines = 0;
    for (QwtPlotItem* item : shown.plot->itemList(QwtPlotItem::Rtti_PlotMarker)) {
        const auto* marker = static_cast<QwtPlotMarker*>(item);
        EXPECT_EQ(marker->lineStyle(), QwtPlotMarker::HLine);
        EXPECT_EQ(marker->z(), static_cast<double>(lines));
        EXPECT_EQ(marker->yValue(), 0.0);
        ++lines;
    }
    EXPECT_EQ(lines, 3);
    EXPECT_EQ(chart.guideLineCount(), 3);
    chart.setCurveStyle(1, QwtPlotCurve::Sticks);
    EXPECT_EQ(chart.curve(1)->style(), QwtPlotCurve::Sticks);
}

} // namespace
