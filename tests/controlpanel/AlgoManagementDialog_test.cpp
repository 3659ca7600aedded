// The optimization dialog, opened from the main window's "Optimization..."
// action against a scripted engine and worked through its button and the
// check boxes of its tree while it runs modally: what it loads, what each
// click sends, what the panels are told, and how a client's request reloads
// it.

#include "PanelFixture.h"

#include "controlpanel/AlgoManagementDialog.h"
#include "controlpanel/suites/facior/FaciorSuiteWidget.h"
#include "controlpanel/suites/mentrix/MentrixSuiteWidget.h"
#include "model/RequestEvent.h"
#include "support/ClientInbox.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>
#include <iterator>

using namespace Zuvion;

namespace {

const uint32_t ALL_FACIOR = 4094;   // 2 to 2048
const uint32_t ALL_MOODRA = 15;     // 1 to 8
const uint32_t ALL_MENTRIX = 16382; // 2 to 8192

class OptimizationDialogTest : public ZuvTest::PanelFixture {
protected:
    // Opens the dialog from the Tool menu's "Optimization...", runs `work` on
    // it once it is up, then closes it with its OK button.
    void withDialog(std::function<void(AlgoManagementDialog&)> work) {
        bool ran = false;
        ZuvTest::whenModal<AlgoManagementDialog>([&](AlgoManagementDialog* dialog) {
            ran = true;
            work(*dialog);
            QTest::mouseClick(dialog->form().okButton, Qt::LeftButton);
        });
        choose(ui().toolMenu, ui().actionManage_Algorithm);
        ASSERT_TRUE(ran) << "the dialog came up";
    }

    static QTreeWidget* tree(AlgoManagementDialog& dialog) { return dialog.form().optmization_treeWidget; }
    static QTreeWidgetItem* suiteRow(AlgoManagementDialog& dialog, int suite) {
        return tree(dialog)->topLevelItem(suite);
    }
    static QTreeWidgetItem* row(AlgoManagementDialog& dialog, const QString& code) {
        const QList<QTreeWidgetItem*> found =
            tree(dialog)->findItems(code, Qt::MatchExactly | Qt::MatchRecursive, 1);
        return found.isEmpty() ? nullptr : found.first();
    }
    // Every detection row's check state, in tree order.
    static std::vector<Qt::CheckState> detectionStates(AlgoManagementDialog& dialog) {
        std::vector<Qt::CheckState> states;
        for (int s = 0; s < 3; ++s)
            for (int d = 0; d < suiteRow(dialog, s)->childCount(); ++d)
                states.push_back(suiteRow(dialog, s)->child(d)->checkState(0));
        return states;
    }

    static void clickCheckBox(QTreeWidget* view, QTreeWidgetItem* item) {
        ZuvTest::clickTreeCheckBox(view, item);
    }
    static void clickColumn(QTreeWidget* view, QTreeWidgetItem* item, int column) {
        ZuvTest::clickTreeCell(view, item, column);
    }

    int enables() const {
        return static_cast<int>(
            std::count_if(api.suiteCalls.begin(), api.suiteCalls.end(),
                          [](const std::string& c) { return c.rfind("optimizationEnable", 0) == 0; }));
    }
    // The Facior tab's blink mark (blink stays vital here) is shown by hand:
    // a redraw of the tab's marks hides it again.
    void clearPanelCalls() {
        // The classic Mentrix controller titles the page for a selected user.
        if (window->selectedHeadset() == -1) {
            api.pushUserAdded(0);
            pump();
        }
        window->faciorSuite()->nonVitalOverlay(ZE_FACIOR_BLINK)->show();
        window->form().algorithmTabWidget->setTabText(ZuvionControlPanel::MENTRIX_PAGE, "stale");
    }
    bool faciorMarksRedrawn() const {
        return window->faciorSuite()->nonVitalOverlay(ZE_FACIOR_BLINK)->isHidden();
    }
    // The engine calls since the last optimization change sent, that change
    // first; empty when none was sent.
    std::vector<std::string> callsSinceLastChange() const {
        const auto change =
            std::find_if(api.suiteCalls.rbegin(), api.suiteCalls.rend(), [](const std::string& c) {
                return c.rfind("optimizationEnable", 0) == 0 || c.rfind("optimizationDisable", 0) == 0;
            });
        if (change == api.suiteCalls.rend())
            return {};
        return {std::next(change).base(), api.suiteCalls.end()};
    }
    // The three panels were told to redraw their optimization state: the
    // Facior marks show the engine's non-vital detections again, the Moodra
    // tab asks the engine after the change, and the classic Mentrix
    // controller titles the visible Mentrix page.
    void expectPanelsUpdated() {
        for (int bit = ZE_FACIOR_BLINK; bit <= ZE_FACIOR_SMIRK_RIGHT; bit <<= 1) {
            const bool nonVital = api.optimization.enabled && !(api.optimization.faciorVitalBits & bit);
            EXPECT_EQ(!window->faciorSuite()->nonVitalOverlay(bit)->isHidden(), nonVital) << bit;
        }
        const std::vector<std::string> since = callsSinceLastChange();
        EXPECT_NE(std::find(since.begin(), since.end(), "optimizationIsEnabled 0"), since.end());
        EXPECT_EQ(window->form().algorithmTabWidget->tabText(ZuvionControlPanel::MENTRIX_PAGE),
                  "Mentrix Suite");
    }
};

TEST_F(OptimizationDialogTest, OpensOffWithEveryRowCheckedAndEnableSendsEveryDetectionAsVital) {
    showActive();
    clearPanelCalls();
    withDialog([&](AlgoManagementDialog& dialog) {
        QPushButton* button = dialog.form().optimizationEnable_pushButton;
        EXPECT_EQ(dialog.windowTitle(), "Optimization");
        EXPECT_EQ(button->text(), "Enable");
        EXPECT_FALSE(button->isChecked());
        EXPECT_FALSE(tree(dialog)->isEnabled());
        EXPECT_EQ(tree(dialog)->headerItem()->text(0), "Vital ?");
        EXPECT_EQ(tree(dialog)->headerItem()->text(1), "Algorithm");
        ASSERT_EQ(tree(dialog)->topLevelItemCount(), 3);
        const QStringList suites = {"Facior", "Moodra", "Mentrix"};
        const std::vector<int> sizes = {11, 4, 13};
        for (int s = 0; s < 3; ++s) {
            EXPECT_EQ(suiteRow(dialog, s)->text(1), suites[s]);
            EXPECT_EQ(suiteRow(dialog, s)->checkState(0), Qt::Checked);
            EXPECT_EQ(suiteRow(dialog, s)->childCount(), sizes[static_cast<size_t>(s)]);
            for (int d = 0; d < suiteRow(dialog, s)->childCount(); ++d)
                EXPECT_EQ(suiteRow(dialog, s)->child(d)->isHidden(), s == 2) << "only Mentrix hides its rows";
        }
        EXPECT_EQ(detectionStates(dialog), std::vector<Qt::CheckState>(28, Qt::Checked));
        EXPECT_EQ(row(dialog, "MTX_ROTATE_COUNTER_CLOCKWISE")->parent(), suiteRow(dialog, 2));
        EXPECT_TRUE(keepScreenshot("optimization_dialog_off"));

        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(button->text(), "Disable");
        EXPECT_TRUE(button->isChecked());
        EXPECT_TRUE(tree(dialog)->isEnabled());
        QTest::qWait(50);
        EXPECT_TRUE(keepScreenshot("optimization_dialog_on"));
    });
    EXPECT_EQ(api.optimization, (OptimizationParam_s{true, ALL_FACIOR, ALL_MOODRA, ALL_MENTRIX}));
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(prompts.boxes[0].icon, QMessageBox::Information);
    EXPECT_EQ(prompts.boxes[0].title, "Optimization is on");
    EXPECT_TRUE(prompts.boxes[0].text.startsWith("<b>Optimization is an advanced feature.</b>  Please read"));
    expectPanelsUpdated();
    EXPECT_EQ(api.optimizationParamsCreated, api.optimizationParamsFreed);
}

TEST_F(OptimizationDialogTest, UncheckingASmileSendsFaciorWithoutItAndMarksTheSuitePartly) {
    api.optimization = {true, 0xffffffffu, 0xffffffffu, 0xffffffffu};
    showActive();
    clearPanelCalls();
    withDialog([&](AlgoManagementDialog& dialog) {
        EXPECT_EQ(dialog.form().optimizationEnable_pushButton->text(), "Disable");
        EXPECT_TRUE(tree(dialog)->isEnabled());
        clickCheckBox(tree(dialog), row(dialog, "FCR_SMILE"));
        EXPECT_EQ(row(dialog, "FCR_SMILE")->checkState(0), Qt::Unchecked);
        EXPECT_EQ(suiteRow(dialog, 0)->checkState(0), Qt::PartiallyChecked);
        EXPECT_EQ(suiteRow(dialog, 1)->checkState(0), Qt::Checked);
    });
    EXPECT_EQ(api.optimization, (OptimizationParam_s{true, ALL_FACIOR & ~128u, ALL_MOODRA, ALL_MENTRIX}));
    EXPECT_TRUE(prompts.boxes.empty());
    expectPanelsUpdated();
}

TEST_F(OptimizationDialogTest, TheMentrixRowSwitchesItsHiddenDetectionsAsAWhole) {
    api.optimization = {true, 0xffffffffu, 0xffffffffu, 0xffffffffu};
    withDialog([&](AlgoManagementDialog& dialog) {
        clickCheckBox(tree(dialog), suiteRow(dialog, 2));
        EXPECT_EQ(suiteRow(dialog, 2)->checkState(0), Qt::Unchecked);
        for (int d = 0; d < 13; ++d)
            EXPECT_EQ(suiteRow(dialog, 2)->child(d)->checkState(0), Qt::Unchecked);
        EXPECT_EQ(api.optimization.mentrixVitalBits, 0u);
        EXPECT_EQ(api.optimization.faciorVitalBits, ALL_FACIOR);

        clickCheckBox(tree(dialog), suiteRow(dialog, 2));
        EXPECT_EQ(suiteRow(dialog, 2)->checkState(0), Qt::Checked);
        EXPECT_EQ(api.optimization.mentrixVitalBits, ALL_MENTRIX);
    });
}

TEST_F(OptimizationDialogTest, AClickInTheAlgorithmColumnSendsNothing) {
    api.optimization = {true, 0xffffffffu, 0xffffffffu, 0xffffffffu};
    clearPanelCalls();
    withDialog([&](AlgoManagementDialog& dialog) {
        clickColumn(tree(dialog), row(dialog, "FCR_BLINK"), 1);
        clickColumn(tree(dialog), suiteRow(dialog, 1), 1);
        EXPECT_EQ(detectionStates(dialog), std::vector<Qt::CheckState>(28, Qt::Checked));
    });
    EXPECT_EQ(enables(), 0);
    EXPECT_FALSE(faciorMarksRedrawn());
}

TEST_F(OptimizationDialogTest, SwitchingOffChecksEveryDetectionAndLeavesThePartlyCheckedSuite) {
    api.optimization = {true, 0x0006, 0, 0x2002};
    clearPanelCalls();
    withDialog([&](AlgoManagementDialog& dialog) {
        // The loaded lists: blink and left wink, no Moodra, push and disappear.
        EXPECT_EQ(row(dialog, "FCR_BLINK")->checkState(0), Qt::Checked);
        EXPECT_EQ(row(dialog, "FCR_WINK_RIGHT")->checkState(0), Qt::Unchecked);
        EXPECT_EQ(suiteRow(dialog, 0)->checkState(0), Qt::PartiallyChecked);
        EXPECT_EQ(suiteRow(dialog, 1)->checkState(0), Qt::Unchecked);
        EXPECT_EQ(row(dialog, "MTX_DISAPPEAR")->checkState(0), Qt::Checked);

        QTest::mouseClick(dialog.form().optimizationEnable_pushButton, Qt::LeftButton);
        EXPECT_EQ(dialog.form().optimizationEnable_pushButton->text(), "Enable");
        EXPECT_FALSE(tree(dialog)->isEnabled());
        EXPECT_EQ(detectionStates(dialog), std::vector<Qt::CheckState>(28, Qt::Checked));
        EXPECT_EQ(suiteRow(dialog, 0)->checkState(0), Qt::PartiallyChecked);
    });
    EXPECT_FALSE(api.optimization.enabled);
    ASSERT_FALSE(callsSinceLastChange().empty());
    EXPECT_EQ(callsSinceLastChange().front(), "optimizationDisable 0");
    EXPECT_TRUE(prompts.boxes.empty());
    expectPanelsUpdated();
}

TEST_F(OptimizationDialogTest, ASetOptimizationReplyReloadsTheDialogAndOtherRepliesDoNot) {
    withDialog([&](AlgoManagementDialog& dialog) {
        ASSERT_EQ(dialog.form().optimizationEnable_pushButton->text(), "Enable");
        api.optimization = {true, 0x0080, 0xffffffffu, 0};
        ReplyEvent other(SET_PARAMETER, ZE_SUCCESS);
        dialog.zuvComposerModeOnAfterReply(&other);
        EXPECT_EQ(dialog.form().optimizationEnable_pushButton->text(), "Enable");

        ReplyEvent optimization(SET_OPTIMIZATION, ZE_SUCCESS);
        dialog.zuvComposerModeOnAfterReply(&optimization);
        EXPECT_EQ(dialog.form().optimizationEnable_pushButton->text(), "Disable");
        EXPECT_EQ(row(dialog, "FCR_SMILE")->checkState(0), Qt::Checked);
        EXPECT_EQ(row(dialog, "FCR_BLINK")->checkState(0), Qt::Unchecked);
        EXPECT_EQ(suiteRow(dialog, 1)->checkState(0), Qt::Checked);
        EXPECT_EQ(suiteRow(dialog, 2)->checkState(0), Qt::Unchecked);
    });
}

// A real client of the window's server changes the optimization while the
// dialog is up: the dialog shows the engine's new setting, and the panels
// their marks.
TEST_F(OptimizationDialogTest, AClientsSetOptimizationReloadsTheOpenDialog) {
    Zuvion::RemoteServerEndpoint server;
    server.port = 0;
    open(nullptr, server);
    ASSERT_TRUE(bridge().hasRemoteServer());
    ZuvTest::ClientInbox inbox;
    auto client = ZuvTest::newClientOf(inbox);
    ASSERT_TRUE(ZuvTest::connectWithRetry(client, inbox, bridge().remoteServerPort()));
    ASSERT_TRUE(ZuvTest::runEventsUntil([this] { return bridge().isRemoteClientConnected(); }));
    clearPanelCalls();

    withDialog([&](AlgoManagementDialog& dialog) {
        ASSERT_EQ(dialog.form().optimizationEnable_pushButton->text(), "Enable");
        // What the engine holds once it has carried out the client's request.
        api.optimization = {true, 0x0080, 0xffffffffu, 0};
        api.replies.push_back(ReplyEvent(SET_OPTIMIZATION, ZE_SUCCESS));
        const ZuvTest::Arrival reply = ZuvTest::requestReply(
            *client, inbox, [&](RequestEvent& request) { request.makeSetOptimization(api.optimization); });
        EXPECT_EQ(reply.code, ZE_SUCCESS);
        EXPECT_EQ(dialog.form().optimizationEnable_pushButton->text(), "Disable");
        EXPECT_EQ(row(dialog, "FCR_SMILE")->checkState(0), Qt::Checked);
        EXPECT_EQ(row(dialog, "FCR_BLINK")->checkState(0), Qt::Unchecked);
        // Only smile is vital now: the brow's mark shows, smile's does not,
        // and the Mentrix page is titled again.
        EXPECT_FALSE(window->faciorSuite()->nonVitalOverlay(ZE_FACIOR_EYEBROW)->isHidden());
        EXPECT_TRUE(window->faciorSuite()->nonVitalOverlay(ZE_FACIOR_SMILE)->isHidden());
        EXPECT_NE(window->form().algorithmTabWidget->tabText(ZuvionControlPanel::MENTRIX_PAGE), "stale");
    });
    client->disconnect();
}

TEST_F(OptimizationDialogTest, WithoutAnEngineItShowsOptimizationOffAndFailedListsAsNoneVital) {
    window->zuvEngineDisconnect();
    withDialog([&](AlgoManagementDialog& dialog) {
        EXPECT_EQ(dialog.form().optimizationEnable_pushButton->text(), "Enable");
        EXPECT_FALSE(tree(dialog)->isEnabled());
    });

    window->zuvEngineConnect();
    api.optimization.enabled = true;
    api.suiteCodes["optimizationGetParam"] = ZE_FAILURE;
    withDialog([&](AlgoManagementDialog& dialog) {
        EXPECT_EQ(dialog.form().optimizationEnable_pushButton->text(), "Disable");
        EXPECT_EQ(detectionStates(dialog), std::vector<Qt::CheckState>(28, Qt::Unchecked));
        for (int s = 0; s < 3; ++s)
            EXPECT_EQ(suiteRow(dialog, s)->checkState(0), Qt::Unchecked);
    });
}

TEST_F(OptimizationDialogTest, TheDialogLivesForOneUse) {
    withDialog([](AlgoManagementDialog&) {});
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->findChildren<AlgoManagementDialog*>().isEmpty());
}

} // namespace
