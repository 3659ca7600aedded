// The state inspector: its tree of rows, the values it shows from a record,
// the "freq" field, and its window opened from the main window's menu.

#include "StateTreeRows.h"
#include "PanelFixture.h"

#include "controlpanel/ZuvStateDialog.h"
#include "controlpanel/ZuvStatePlotter.h"
#include "controlpanel/suites/charts/RealTimeChart.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTreeWidget>

#include <cmath>
#include <cstring>
#include <utility>

#include <qwt_plot.h>
#include <qwt_scale_div.h>

using namespace Zuvion;

namespace {

ZuvState emptyState() {
    ZuvState state;
    ZS_Init(&state);
    return state;
}

class Inspector : public ::testing::Test {
protected:
    QTreeWidget& tree() { return *dialog.form().zuvStateTreeWidget; }
    QTreeWidgetItem* row(const QString& parent, const QString& label) {
        return ZuvTest::inspectorRow(dialog, parent, label);
    }
    QString value(const QString& parent, const QString& label) {
        QTreeWidgetItem* item = row(parent, label);
        return item ? item->text(1) : QString("<no row>");
    }

    QApplication& app = ZuvTest::sharedGuiApplication();
    ManualClock clock{1000};
    ZuvStateDialog dialog{nullptr, clock};
};

TEST_F(Inspector, TheTreeHoldsTheRowsOfEveryShownField) {
    EXPECT_EQ(dialog.windowTitle(), "ZuvState Inspector");
    EXPECT_EQ(dialog.objectName(), "zuvStateInspectorDialog");
    EXPECT_GE(dialog.width(), 320);
    EXPECT_GE(dialog.height(), 486);
    ASSERT_EQ(tree().columnCount(), 3);
    EXPECT_EQ(tree().headerItem()->text(0), "Elements");
    EXPECT_EQ(tree().headerItem()->text(1), "Values");
    EXPECT_EQ(tree().headerItem()->text(2), "Plot");

    ASSERT_EQ(dialog.rowItems().size(), 118);
    QStringList suites;
    for (int i = 0; i < tree().topLevelItemCount(); ++i) {
        suites << tree().topLevelItem(i)->text(0);
        EXPECT_TRUE(tree().topLevelItem(i)->isExpanded());
    }
    EXPECT_EQ(suites, (QStringList{"Facior", "Moodra", "Mentrix", "ZuvEngine"}));

    int boxes = 0;
    for (QTreeWidgetItem* item : dialog.rowItems()) {
        const bool hasBox = item->data(2, Qt::CheckStateRole).isValid();
        boxes += hasBox;
        // Suite and group rows have children and no box; value rows the
        // reverse, each unchecked in a bold cell.
        EXPECT_EQ(hasBox, item->childCount() == 0) << item->text(0).toStdString();
        if (hasBox) {
            EXPECT_EQ(item->checkState(2), Qt::Unchecked);
            EXPECT_TRUE(item->font(2).bold());
        }
        if (item->text(0) == "[reserve...]") {
            EXPECT_FALSE(item->isExpanded());
        }
        if (item->text(0) == "signalQualityData") {
            EXPECT_TRUE(item->isExpanded());
            EXPECT_EQ(item->childCount(), 40);
        }
        EXPECT_FALSE(item->text(0).contains("ngagement", Qt::CaseInsensitive));
        EXPECT_FALSE(item->text(0).contains("battery", Qt::CaseInsensitive));
    }
    EXPECT_EQ(boxes, 109);
}

TEST_F(Inspector, ShowsEachFieldAsTheRecordStoresIt) {
    ZuvState state = emptyState();
    state.leftEyelid = 0.1234567f;
    state.meditationScore = 1234567.0f;
    state.actionLabel = -1;
    state.lowerFaceType = 128;
    state.faciorReserved[14] = 77;
    const float reserveFloat = 2.5f; // the inspector reads this group as floats
    std::memcpy(&state.moodraReserved[4], &reserveFloat, sizeof reserveFloat);
    state.actionSkills = 0x01020304;
    state.timeFromStart = 12.5f; // shown unscaled
    state.wirelessSignalStrength = 0.5f;
    state.signalQualityLen = 18;
    state.signalQualityData[17] = 4;
    state.signalQualityData[39] = -7;
    state.engineReserved[4] = 9;
    // Fields that have no row.
    state.engagementBoredomScore = 0.77f;
    state.isEngagementBoredomActive = 55;
    state.batteryLevel = 3333;
    dialog.updateState(&state);

    struct Case {
        const char* parent;
        const char* label;
        const char* text;
    };
    const Case cases[] = {
        {"Facior", "leftEyelid", "0.123457"},
        {"Facior", "rightEyelid", "0"},
        {"Facior", "lowerFaceType", "128"},
        {"Moodra", "meditationScore", "1.23457e+06"},
        {"Mentrix", "actionLabel", "-1"},
        {"ZuvEngine", "timeFromStart", "12.5"},
        {"ZuvEngine", "wirelessSignalStrength", "0.5"},
        {"ZuvEngine", "signalQualityLen", "18"},
        {"signalQualityData", "Index 17", "4"},
        {"signalQualityData", "Index 39", "-7"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(value(c.parent, c.label), c.text) << c.label;

    // The reserve groups, told apart by their suites.
    QStringList reserves;
    for (QTreeWidgetItem* item : dialog.rowItems()) {
        if (item->text(0) == "[reserve...]")
            reserves << item->parent()->text(0) + ":" + item->child(item->childCount() - 1)->text(1);
        if (item->childCount() > 0) {
            EXPECT_TRUE(item->text(1).isEmpty());
        }
    }
    EXPECT_EQ(reserves, (QStringList{"Facior:77", "Moodra:2.5", "Mentrix:16909060", "ZuvEngine:9"}));

    for (QTreeWidgetItem* item : dialog.rowItems()) {
        for (const char* hidden : {"0.77", "55", "3333"})
            EXPECT_NE(item->text(1), hidden) << item->text(0).toStdString();
    }
}

TEST_F(Inspector, FreqShowsTheMillisecondsBetweenUpdatesAndEachUpdateGivesItsTime) {
    QSignalSpy times(&dialog, &ZuvStateDialog::valueUpdated);
    ZuvState state = emptyState();
    state.timeFromStart = 3.25f;
    dialog.updateState(&state);
    EXPECT_EQ(dialog.form().zuvStateQuerySpeed->text(), "1000");
    clock.advanceMs(31);
    state.timeFromStart = 3.5f;
    dialog.updateState(&state);
    EXPECT_EQ(dialog.form().zuvStateQuerySpeed->text(), "31");
    EXPECT_TRUE(dialog.form().zuvStateInBuffer->text().isEmpty());
    ASSERT_EQ(times.size(), 2);
    EXPECT_EQ(times[0][0].toDouble(), 3.25);
    EXPECT_EQ(times[1][0].toDouble(), 3.5);

    dialog.updateState(nullptr);
    EXPECT_EQ(times.size(), 2);
    EXPECT_EQ(dialog.form().zuvStateQuerySpeed->text(), "31");
    EXPECT_EQ(value("ZuvEngine", "timeFromStart"), "3.5");
}

TEST(InspectorClock, CountsFromTheStartOfTheProgram) {
    const int64_t first = ZuvStateDialog::uptimeClock().nowMs();
    EXPECT_GE(first, 0);
    EXPECT_LT(first, 24 * 3600 * 1000); // not the machine's uptime
    EXPECT_GE(ZuvStateDialog::uptimeClock().nowMs(), first);
}

// The plot windows of checked rows, opened, fed and closed through the
// inspector's tree and their own widgets.
class Plotters : public Inspector {
protected:
    void SetUp() override {
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 20000));
    }
    // Checks or unchecks the row's box as a user does; the plot window the
    // check opens, or null.
    ZuvStatePlotter* click(const QString& parent, const QString& label) {
        QTreeWidgetItem* item = row(parent, label);
        EXPECT_NE(item, nullptr) << label.toStdString();
        if (!item)
            return nullptr;
        ZuvTest::clickPlotBox(tree(), item);
        for (ZuvStatePlotter* plotter : dialog.plotters()) {
            if (plotter->plottedRow() == item)
                return plotter;
        }
        return nullptr;
    }
    // Shows a record of this time and meditation score.
    void update(float time, float meditation) {
        ZuvState state = emptyState();
        state.timeFromStart = time;
        state.meditationScore = meditation;
        dialog.updateState(&state);
    }
    static void setText(QLineEdit* field, const QString& text) {
        field->selectAll();
        QTest::keyClicks(field, text);
    }
    static std::pair<double, double> yRange(const QwtPlot* plot) {
        const QwtScaleDiv& scale = plot->axisScaleDiv(QwtPlot::yLeft);
        return {scale.lowerBound(), scale.upperBound()};
    }
    static void deleteClosed() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    int plotWindows() { return dialog.findChildren<ZuvStatePlotter*>().size(); }
};

TEST_F(Plotters, ACheckedRowGetsAPlotOfItsValueThatTheRangeFieldsRescale) {
    ZuvStatePlotter* plotter = click("Moodra", "meditationScore");
    ASSERT_NE(plotter, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(plotter, 20000));
    EXPECT_EQ(plotter->windowTitle(), "meditationScore");
    EXPECT_EQ(plotter->objectName(), "ZuvStatePlotterDialog");
    EXPECT_EQ(plotter->size(), QSize(504, 229));
    EXPECT_EQ(plotter->minimumSize(), QSize(504, 229));
    EXPECT_EQ(plotter->maximumSize(), QSize(504, 229));
    EXPECT_EQ(plotter->parent(), &dialog);
    QwtPlot* plot = plotter->form().zuvStatePlot;
    EXPECT_FALSE(plot->axisEnabled(QwtPlot::xBottom));
    EXPECT_EQ(plot->canvasBackground().color(), QColor(Qt::white));
    EXPECT_EQ(yRange(plot), std::make_pair(0.0, 1.0));
    RealTimeChart* chart = plotter->realTimeChart();
    EXPECT_EQ(chart->title(), "ZuvState Plot");
    EXPECT_EQ(chart->curveCount(), 1);
    EXPECT_EQ(chart->timeSpan(), 10.0);

    // One point per update, at the record's time, of the value the row shows.
    update(1.0f, 0.25f);
    update(2.0f, 0.5f);
    update(3.0f, 0.75f);
    EXPECT_EQ(chart->times(), (QList<double>{1.0, 2.0, 3.0}));
    EXPECT_EQ(chart->values(0), (QList<double>{0.25, 0.5, 0.75}));

    setText(plotter->form().maxValueLineEdit, "2");
    EXPECT_EQ(yRange(plot), std::make_pair(0.0, 2.0));
    EXPECT_TRUE(chart->times().isEmpty());
    update(4.0f, 1.5f);
    setText(plotter->form().minValueLineEdit, "low"); // no number: 0
    EXPECT_EQ(yRange(plot), std::make_pair(0.0, 2.0));
    EXPECT_TRUE(chart->times().isEmpty());
    setText(plotter->form().minValueLineEdit, "-1");
    EXPECT_EQ(yRange(plot), std::make_pair(-1.0, 2.0));

    // A record time that goes back (another user) starts the curve again.
    update(8.0f, 0.5f);
    update(9.0f, 0.5f);
    update(2.0f, 1.0f);
    EXPECT_EQ(chart->times(), QList<double>{2.0});
    EXPECT_EQ(chart->values(0), QList<double>{1.0});
}

TEST_F(Plotters, UncheckingClosesThatPlotAndTheOthersHearTheLatestTime) {
    ZuvStatePlotter* meditation = click("Moodra", "meditationScore");
    ZuvStatePlotter* time = click("ZuvEngine", "timeFromStart");
    ASSERT_NE(meditation, nullptr);
    ASSERT_NE(time, nullptr);
    update(1.0f, 0.5f);
    update(2.0f, 0.5f);
    QSignalSpy times(&dialog, &ZuvStateDialog::valueUpdated);
    QPointer<ZuvStatePlotter> gone = meditation;

    EXPECT_EQ(click("Moodra", "meditationScore"), nullptr);
    ASSERT_EQ(times.size(), 1);
    EXPECT_EQ(times[0][0].toDouble(), 2.0);
    EXPECT_FALSE(gone->isVisible());
    deleteClosed();
    EXPECT_TRUE(gone.isNull());
    EXPECT_EQ(dialog.plotters(), QList<ZuvStatePlotter*>{time});
    EXPECT_EQ(row("ZuvEngine", "timeFromStart")->checkState(2), Qt::Checked);
}

TEST_F(Plotters, CheckUncheckCheckLeavesOnePlotAndClosingOneClearsItsBox) {
    ASSERT_NE(click("Facior", "leftEyelid"), nullptr);
    EXPECT_EQ(click("Facior", "leftEyelid"), nullptr);
    ZuvStatePlotter* again = click("Facior", "leftEyelid");
    ASSERT_NE(again, nullptr);
    deleteClosed();
    EXPECT_EQ(plotWindows(), 1);
    EXPECT_EQ(dialog.plotters(), QList<ZuvStatePlotter*>{again});

    // A click beside a checked box changes nothing.
    QTreeWidgetItem* item = row("Facior", "leftEyelid");
    const QRect cell = tree().visualItemRect(item);
    QTest::mouseClick(
        tree().viewport(), Qt::LeftButton, Qt::NoModifier,
        QPoint(tree().header()->sectionViewportPosition(2) + tree().header()->sectionSize(2) - 3,
               cell.center().y()));
    EXPECT_EQ(item->checkState(2), Qt::Checked);
    EXPECT_EQ(plotWindows(), 1);

    // Its own Close button closes it and clears the row's box.
    QTest::mouseClick(again->form().okButton, Qt::LeftButton);
    deleteClosed();
    EXPECT_EQ(plotWindows(), 0);
    EXPECT_EQ(item->checkState(2), Qt::Unchecked);
}

TEST_F(Plotters, AnInspectorGoesWithItsPlotsOpen) {
    auto* inspector = new ZuvStateDialog(nullptr, clock);
    inspector->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(inspector, 20000));
    ZuvTest::clickPlotBox(*inspector, "Facior", "leftEyelid");
    ZuvTest::clickPlotBox(*inspector, "Facior", "rightEyelid");
    ASSERT_EQ(inspector->plotters().size(), 2);
    QPointer<ZuvStatePlotter> first = inspector->plotters().at(0);
    delete inspector;
    EXPECT_TRUE(first.isNull());
}

class InspectorWindow : public ZuvTest::PanelFixture {
protected:
    void plugInHeadset(unsigned user) {
        api.pushUserAdded(user);
        pump();
    }
    QString shownTime() {
        QTreeWidgetItem* item =
            ZuvTest::inspectorRow(*window->zuvStateInspector(), "ZuvEngine", "timeFromStart");
        return item ? item->text(1) : QString("<no row>");
    }
};

TEST_F(InspectorWindow, ShowZuvStateOpensOneInspectorAndShowsItAgain) {
    showActive();
    EXPECT_EQ(window->zuvStateInspector(), nullptr);
    choose(ui().toolMenu, ui().actionShow_ZuvState);
    ZuvStateDialog* inspector = window->zuvStateInspector();
    ASSERT_NE(inspector, nullptr);
    EXPECT_TRUE(inspector->isVisible());
    EXPECT_FALSE(inspector->isModal());
    EXPECT_EQ(inspector->parent(), window.get());

    ui().actionShow_ZuvState->trigger();
    EXPECT_EQ(window->zuvStateInspector(), inspector);
    EXPECT_EQ(window->findChildren<ZuvStateDialog*>().size(), 1);

    // OK hides it; the menu brings the same one back.
    QTest::mouseClick(inspector->form().okButton, Qt::LeftButton);
    EXPECT_FALSE(inspector->isVisible());
    choose(ui().toolMenu, ui().actionShow_ZuvState);
    EXPECT_EQ(window->zuvStateInspector(), inspector);
    EXPECT_TRUE(inspector->isVisible());
}

TEST_F(InspectorWindow, FollowsTheSelectedHeadsetWhileItIsShown) {
    plugInHeadset(0);
    plugInHeadset(1);
    ASSERT_EQ(window->selectedHeadset(), 1);
    sendState(1, ZuvTest::stateWith(4.0f, ZE_SIGNAL_GOOD)); // no inspector yet: nothing to do
    ui().actionShow_ZuvState->trigger();
    ASSERT_NE(window->zuvStateInspector(), nullptr);

    sendState(1, ZuvTest::stateWith(5.0f, ZE_SIGNAL_GOOD));
    EXPECT_EQ(shownTime(), "5");
    sendState(0, ZuvTest::stateWith(9.0f, ZE_SIGNAL_GOOD));
    EXPECT_EQ(shownTime(), "5");

    window->zuvStateInspector()->accept(); // hidden: no updates
    sendState(1, ZuvTest::stateWith(7.0f, ZE_SIGNAL_GOOD));
    EXPECT_EQ(shownTime(), "5");
    ui().actionShow_ZuvState->trigger();
    sendState(1, ZuvTest::stateWith(8.0f, ZE_SIGNAL_GOOD));
    EXPECT_EQ(shownTime(), "8");
}

// The inspector showing a record and a plot of its meditation score, kept as
// X server pictures.
TEST_F(InspectorWindow, AStateAndAPlotOnScreen) {
    showActive();
    ui().actionShow_ZuvState->trigger();
    ZuvStateDialog* inspector = window->zuvStateInspector();
    ASSERT_NE(inspector, nullptr);
    inspector->move(window->geometry().right() - inspector->width(), window->geometry().top());
    ZuvState state = ZuvTest::stateWith(42.75f, ZE_SIGNAL_GOOD);
    state.leftEyelid = 1.0f;
    state.meditationScore = 0.618f;
    state.instGrad = -1234567.0f;
    state.eyeLocX = -0.000123456f;
    state.signalQualityLen = 18;
    for (int i = 0; i < 18; ++i)
        state.signalQualityData[i] = i % 5;
    inspector->updateState(&state);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(inspector, 20000));
    QTest::qWait(100);
    EXPECT_TRUE(keepScreenshot("zuv_state_inspector"));

    ZuvTest::clickPlotBox(*inspector, "Moodra", "meditationScore");
    ASSERT_EQ(inspector->plotters().size(), 1);
    ZuvStatePlotter* plotter = inspector->plotters().first();
    plotter->move(window->geometry().left(), window->frameGeometry().bottom() + 10);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(plotter, 20000));
    QTest::qWait(50);
    // A slow wave in the first half of the plot's ten seconds, then a steady
    // rise.
    for (int i = 0; i <= 160; ++i) {
        const double t = 42.75 + i * 0.05;
        state.timeFromStart = static_cast<float>(t);
        state.meditationScore =
            static_cast<float>(i < 80 ? 0.5 + 0.35 * std::sin(i * 0.15) : 0.15 + (i - 80) * 0.0095);
        inspector->updateState(&state);
    }
    EXPECT_GT(plotter->realTimeChart()->times().size(), 100);
    QTest::qWait(100);
    EXPECT_TRUE(keepScreenshot("zuv_state_plotter"));
}

TEST_F(InspectorWindow, ClosingTheWindowTakesTheInspectorAndItsPlotsWithIt) {
    showActive();
    ui().actionShow_ZuvState->trigger();
    ZuvStateDialog* inspector = window->zuvStateInspector();
    ASSERT_NE(inspector, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(inspector, 20000));
    ZuvTest::clickPlotBox(*inspector, "Moodra", "meditationScore");
    ZuvTest::clickPlotBox(*inspector, "Moodra", "instGrad");
    ASSERT_EQ(inspector->plotters().size(), 2);
    QPointer<ZuvStatePlotter> plot = inspector->plotters().at(1);
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window->zuvStateInspector(), nullptr);
    EXPECT_TRUE(plot.isNull());
}

} // namespace
