// The pen table of a multi-pen chart: a row per pen name, the colours its
// combos pick by row, the check box and the combo applied to the pens, the
// fixed colours and the clearing of the chart.

#include "controlpanel/suites/charts/ChartControlWidget.h"
#include "controlpanel/suites/charts/MultiPenChart.h"

#include "ShownPlot.h"

#include <QComboBox>
#include <QPen>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <qwt_plot_curve.h>

using namespace Zuvion;
using ZuvTest::ShownPlot;

namespace {

class ChartControlWidgetTest : public ::testing::Test {
protected:
    void addPens(std::initializer_list<const char*> names) {
        for (const char* name : names)
            chart.addPens({name}, 1);
    }
    QPen pen(int index) const { return chart.curve(index)->pen(); }
    QTableWidget* table() const { return control.table(); }

    ShownPlot shown;
    MultiPenChart chart{nullptr, shown.plot, "", 0, {}, 0, 30.0, QColor()};
    ChartControlWidget control{&chart, nullptr, nullptr};
};

TEST_F(ChartControlWidgetTest, BuildsAnUnshownTableOfThreeColumns) {
    EXPECT_EQ(table()->parent(), nullptr);
    EXPECT_FALSE(table()->isVisible());
    EXPECT_EQ(table()->rowCount(), 0);
    ASSERT_EQ(table()->columnCount(), 3);
    EXPECT_EQ(table()->horizontalHeaderItem(0)->text(), "Show");
    EXPECT_EQ(table()->horizontalHeaderItem(1)->text(), "Color");
    EXPECT_EQ(table()->horizontalHeaderItem(2)->text(), "Detection Name");
    EXPECT_EQ(table()->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(table()->selectionMode(), QAbstractItemView::NoSelection);
}

TEST_F(ChartControlWidgetTest, EachNewPenGetsARowWhoseComboColourItTakesAtWidthTwo) {
    addPens({"Instantaneous Excitement", "Engagement/Boredom", "Meditation"});
    ASSERT_EQ(table()->rowCount(), 3);
    const char* expected[] = {"red", "blue", "green"};
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(table()->item(row, 0)->checkState(), Qt::Checked);
        EXPECT_FALSE(table()->item(row, 0)->flags() & Qt::ItemIsEditable);
        EXPECT_EQ(table()->item(row, 2)->text(), chart.penNames().at(row));
        ASSERT_NE(control.colourCombo(row), nullptr);
        EXPECT_EQ(control.colourCombo(row)->count(), 12);
        EXPECT_EQ(control.colourCombo(row)->currentText(), expected[row]);
        EXPECT_EQ(control.colourCombo(row)->currentData().value<QColor>(), QColor(expected[row]));
        EXPECT_EQ(pen(row).color(), QColor(expected[row])) << row;
        EXPECT_EQ(pen(row).width(), 2);
        EXPECT_EQ(pen(row).capStyle(), Qt::SquareCap);
        EXPECT_EQ(pen(row).joinStyle(), Qt::BevelJoin);
    }
}

TEST_F(ChartControlWidgetTest, ANameThatHasARowGetsNoSecondOne) {
    addPens({"a", "b"});
    control.pensAddedToChart(); // as many rows as names: nothing to add
    EXPECT_EQ(table()->rowCount(), 2);
    chart.addPens({"a"}, 1); // a third pen of a name that has its row
    EXPECT_EQ(chart.curveCount(), 3);
    EXPECT_EQ(table()->rowCount(), 2);
    chart.addPens({"c"}, 1);
    ASSERT_EQ(table()->rowCount(), 3);
    EXPECT_EQ(table()->item(2, 2)->text(), "c");
}

TEST_F(ChartControlWidgetTest, RowsPickTheColoursInOrderAndTheTwelfthOnBlack) {
    for (int i = 0; i < 14; ++i)
        chart.addPens({QString("pen %1").arg(i)}, 1);
    ASSERT_EQ(table()->rowCount(), 14);
    const QStringList& names = ChartControlWidget::colourNames();
    for (int row = 0; row < 14; ++row) {
        const QString expected = row < 11 ? names.at(row + 1) : QString("black");
        EXPECT_EQ(control.colourCombo(row)->currentText(), expected) << row;
        EXPECT_EQ(pen(row).color(), QColor(expected)) << row;
    }
}

TEST_F(ChartControlWidgetTest, UncheckingHidesAPenAndCheckingGivesItTheComboColourBack) {
    addPens({"a", "b", "c"});
    control.setFixedChart();
    table()->item(1, 0)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(pen(1).color(), QColor(Qt::transparent));
    EXPECT_EQ(pen(0).color(), QColor("red")); // every row is applied again
    table()->item(1, 0)->setCheckState(Qt::Checked);
    EXPECT_EQ(pen(1).color(), QColor("blue"));
    EXPECT_EQ(pen(1).width(), 2);
    control.colourCombo(2)->setCurrentText("crimson");
    EXPECT_EQ(pen(2).color(), QColor("crimson"));
}

TEST_F(ChartControlWidgetTest, FixedColoursOverrideTheFirstThreePensAtWidthThree) {
    addPens({"a", "b", "c", "d"});
    control.setFixedChart();
    const char* fixed[] = {"#fd7f2b", "#666666", "#63c0f4"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pen(i).color(), QColor(fixed[i]));
        EXPECT_EQ(pen(i).width(), 3);
    }
    EXPECT_EQ(pen(3).color(), QColor("black"));              // row 3 picks "black" by order
    EXPECT_EQ(control.colourCombo(0)->currentText(), "red"); // the combos keep their choice
}

TEST_F(ChartControlWidgetTest, ARowWhosePenIsGoneIsIgnored) {
    addPens({"a"});
    table()->item(0, 2)->setText("renamed");
    table()->item(0, 0)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(pen(0).color(), QColor("red"));
}

TEST_F(ChartControlWidgetTest, ClearChartEmptiesTheHistoryAndTheWindow) {
    addPens({"a", "b"});
    for (int k = 0; k < 5; ++k)
        chart.append(k, {0.1, 0.2});
    ASSERT_EQ(chart.historyTimes().size(), 5);
    control.clearChart();
    EXPECT_TRUE(chart.times().isEmpty());
    EXPECT_TRUE(chart.values(1).isEmpty());
    EXPECT_TRUE(chart.historyTimes().isEmpty());
    EXPECT_TRUE(chart.historyValues().at(1).isEmpty());
}

} // namespace
