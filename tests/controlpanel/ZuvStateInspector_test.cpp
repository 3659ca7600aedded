// The state inspector: its tree of rows, the values it shows from a record,
// the "freq" field, and its window opened from the main window's menu.

#include "InspectorRows.h"
#include "PanelFixture.h"

#include "controlpanel/ZuvStateDialog.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QTreeWidget>

#include <cstring>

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
    ui().actionShow_ZuvState->trigger();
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
    ui().actionShow_ZuvState->trigger();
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

TEST_F(InspectorWindow, AStateOnScreen) {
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
    ASSERT_TRUE(QTest::qWaitForWindowExposed(inspector));
    QTest::qWait(100);
    EXPECT_TRUE(keepScreenshot("zuv_state_inspector"));
}

TEST_F(InspectorWindow, ClosingTheWindowTakesTheInspectorWithIt) {
    showActive();
    ui().actionShow_ZuvState->trigger();
    ASSERT_NE(window->zuvStateInspector(), nullptr);
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window->zuvStateInspector(), nullptr);
}

} // namespace
