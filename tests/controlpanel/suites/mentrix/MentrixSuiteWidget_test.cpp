// The classic Mentrix controller, its page shown on its own (the window keeps
// it out of its tabs) and driven through its widgets and the window's
// handlers against the scripted engine: the vital status that rules the
// visible tab, the refresh of the actions table and the advanced settings,
// adding, editing and removing actions, neutral recording that stops by
// itself, the wait box that belongs to its headset, training with the
// auto-moved cube, and signature caching through the engine seam.

#include "MentrixTabFixture.h"

#include "controlpanel/bridge/ZuvEngineWidget.h"
#include "controlpanel/suites/mentrix/MentrixWaitDialog.h"
#include "controlpanel/suites/mentrix/cube/CubeGLWidget.h"
#include "support/DebugLines.h"
#include "support/EventLoop.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStyleOptionGroupBox>
#include <QTableWidget>
#include <QTimer>

#include <ostream>
#include <string>

using namespace Zuvion;
using ZuvTest::MentrixTabFixture;

namespace {

constexpr unsigned NEUTRAL = MTX_NEUTRAL, PUSH = MTX_PUSH, PULL = MTX_PULL, LIFT = MTX_LIFT, DROP = MTX_DROP,
                   DISAPPEAR = MTX_DISAPPEAR;
// Every non-neutral action.
constexpr unsigned ALL_ACTIONS = 0x3ffe;

class ClassicMentrix : public MentrixTabFixture {
protected:
    void SetUp() override {
        MentrixTabFixture::SetUp();
        page = ui().mentrixTab;
        home = page->parentWidget();
        page->setParent(nullptr);
        page->resize(1001, 420);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page, 20000));
    }
    void TearDown() override {
        page->hide();
        page->setParent(home); // the window takes it down with the rest
        MentrixTabFixture::TearDown();
    }

    QTableWidget* table() { return ui().mentrix_actionsTable; }
    QStringList actions() {
        QStringList names;
        for (int row = 0; row < table()->rowCount(); ++row)
            names << (table()->item(row, 1) ? table()->item(row, 1)->text() : QString());
        return names;
    }
    QPushButton* rowButton(int row, int column) {
        return qobject_cast<QPushButton*>(table()->cellWidget(row, column));
    }
    static void click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    QTabWidget* tabs() { return ui().algorithmTabWidget; }
    void optimize(unsigned vitalMentrix) {
        api.optimization.enabled = true;
        api.optimization.mentrixVitalBits = vitalMentrix;
    }
    const CubeMotion& cube() { return ui().mentrix_cubeGLFrame->motion(); }

    QWidget* page = nullptr;
    QWidget* home = nullptr;
};

} // namespace

TEST_F(ClassicMentrix, UnderOptimizationTheVisibleTabNeedsEveryActionVital) {
    constexpr int TAB = MentrixSuiteWidget::MENTRIX_TAB_INDEX;
    classic().updateVitalStatus();
    EXPECT_TRUE(tabs()->isTabEnabled(TAB));
    EXPECT_EQ(tabs()->tabText(TAB), "Mentrix Suite");

    // One non-vital action disables it, whatever the user's active actions.
    engineHas(PUSH, NEUTRAL);
    optimize(ALL_ACTIONS & ~MTX_ROTATE_REVERSE);
    classic().updateVitalStatus();
    EXPECT_FALSE(tabs()->isTabEnabled(TAB));
    EXPECT_EQ(tabs()->tabText(TAB), "Mentrix Suite (Non-Vital)");

    optimize(ALL_ACTIONS);
    classic().updateVitalStatus();
    EXPECT_TRUE(tabs()->isTabEnabled(TAB));
    EXPECT_EQ(tabs()->tabText(TAB), "Mentrix Suite");

    // Without wireless signal only the title changes.
    optimize(ALL_ACTIONS & ~MTX_PUSH);
    classic().updateVitalStatus();
    ASSERT_FALSE(tabs()->isTabEnabled(TAB));
    sendState(0, ZuvTest::stateWith(2.0f, ZE_SIGNAL_NONE));
    ASSERT_TRUE(bridge().hasNoWirelessSignal(0));
    optimize(ALL_ACTIONS);
    classic().updateVitalStatus();
    EXPECT_EQ(tabs()->tabText(TAB), "Mentrix Suite");
    EXPECT_FALSE(tabs()->isTabEnabled(TAB));

    // With no user selected nothing changes.
    api.pushUserRemoved(0);
    pump();
    ASSERT_EQ(window->selectedHeadset(), -1);
    tabs()->setTabText(TAB, "unchanged");
    optimize(0);
    classic().updateVitalStatus();
    EXPECT_EQ(tabs()->tabText(TAB), "unchanged");
}

TEST_F(ClassicMentrix, ARefreshFillsTheTableTheSkillAndTheAdvancedSettings) {
    ZuvTest::DebugLines debug;
    api.mentrixOverallSkill = 0.125f;
    api.mentrixActionSkill = {{PUSH, 0.5f}, {LIFT, 0.25f}};
    api.mentrixActivationLevel = 7;
    api.mentrixSensitivity[0] = 3;
    api.mentrixSensitivity[1] = 9;
    api.mentrixSignatureCaching = 1;
    api.mentrixSignatureSize = 12;
    engineHas(PUSH | LIFT, NEUTRAL | PUSH);
    EXPECT_EQ(actions(), (QStringList{"Push", "Lift"}));
    EXPECT_EQ(table()->item(0, 1)->data(1).toInt(), static_cast<int>(PUSH));
    EXPECT_EQ(table()->item(0, 1)->font().weight(), 75);
    EXPECT_EQ(rowButton(0, 2)->text(), "TRAIN");
    EXPECT_EQ(rowButton(0, 3)->text(), "CLEAR");
    EXPECT_EQ(rowButton(0, 5)->text(), "KEY");
    EXPECT_EQ(ui().mentrix_levelSkillBar->value(), 13); // the nearest integer to 12.5
    EXPECT_EQ(ui().mentrix_difficultyLevel_label->text(), status("Hard", QColor("red")));
    EXPECT_TRUE(ui().mentrix_addActionButton->isEnabled());
    EXPECT_FALSE(ui().mentrix_removeActionButton->isEnabled());
    EXPECT_TRUE(ui().clearNeutralTrainingDataButton->isEnabled());
    EXPECT_TRUE(
        ui().trainingDescription_label->text().startsWith("Each training session takes <b>8 seconds</b>."));
    EXPECT_EQ(ui().mentrix_activationSlider->value(), 7);
    EXPECT_EQ(ui().mentrix_action1SensitivitySlider->value(), 3);
    EXPECT_EQ(ui().mentrix_action2SensitivitySlider->value(), 9);
    EXPECT_EQ(ui().action1Sensitivity_label->text(), "<b>Push</b> sensitivity");
    EXPECT_EQ(ui().action2Sensitivity_label->text(), "<b>Lift</b> sensitivity");
    EXPECT_EQ(ui().action3Sensitivity_label->text(), "<font color='grey'>[Disabled]</font>");
    EXPECT_TRUE(ui().mentrix_action2SensitivitySlider->isEnabled());
    EXPECT_FALSE(ui().mentrix_action3SensitivitySlider->isEnabled());
    EXPECT_TRUE(ui().mentrix_enableSignatureCache_groupBox->isChecked());
    EXPECT_EQ(ui().mentrix_signatureCacheSize_lineEdit->text(), "12");
    EXPECT_EQ(entries(ui().mentrix_trainAction_comboBox), (QStringList{"Neutral", "Push", "Lift"}));
    EXPECT_EQ(ui().mentrix_detectionStatus_label->text(),
              status("Deactivated: Some actions are untrained", Qt::red));
    EXPECT_TRUE(
        ui().mentrix_actionTabTipsLabel->text().contains("start training on the untrained action(s)."));
    EXPECT_DOUBLE_EQ(classic().overallSkillRating(), 0.125);
    // No engine writes came of the refresh: the sliders were blocked.
    EXPECT_EQ(engineCalls("mentrixSetActionSensitivity 0 3 9 5 5"), 0);
    for (const char* line :
         {"Mentrix : Got action skill rating for Push", "Mentrix : Got overall skill rating",
          "Mentrix : Got signature cache settings", "Mentrix : Got activation level setting",
          "Mentrix : Got action sensitivity settings"})
        EXPECT_TRUE(debug.contains(line)) << line;

    // Four actions are past the difficulty lists: the last entry, no adding.
    engineHas(PUSH | PULL | LIFT | DROP, NEUTRAL | PUSH | PULL | LIFT | DROP);
    EXPECT_EQ(ui().mentrix_difficultyLevel_label->text(), status("Expert Only!", QColor("purple")));
    EXPECT_FALSE(ui().mentrix_addActionButton->isEnabled());
    EXPECT_EQ(ui().mentrix_detectionStatus_label->text(), status("Active", Qt::blue));
    EXPECT_TRUE(ui().mentrix_actionTabTipsLabel->text().endsWith("More training would increase your "
                                                                 "concentration.</font>"));
    engineHas(PUSH, 0);
    EXPECT_TRUE(ui().mentrix_actionTabTipsLabel->text().contains("start training on Neutral first."));
    const QImage shot = screenshotOf(page, "mentrix_classic_page");
    EXPECT_GT(ZuvTest::distinctColours(shot), 100);
}

TEST_F(ClassicMentrix, RemovingNeedsTwoActionsAndAQuestion) {
    engineHas(PUSH, NEUTRAL);
    table()->setCurrentCell(0, 1);
    EXPECT_FALSE(ui().mentrix_removeActionButton->isEnabled());
    EXPECT_TRUE(ui().mentrix_editActionButton->isEnabled());

    engineHas(PUSH | LIFT, NEUTRAL);
    table()->setCurrentCell(1, 1);
    ASSERT_TRUE(ui().mentrix_removeActionButton->isEnabled());
    prompts.answers = {QMessageBox::Yes};
    click(ui().mentrix_removeActionButton);
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(prompts.boxes[0].title, "Remove action");
    EXPECT_EQ(prompts.boxes[0].text, "Remove the <b>Lift</b> action?");
    EXPECT_EQ(engineCalls("mentrixSetActiveActions 0 2"), 1);
    EXPECT_TRUE(classic().waitingDialog()->isVisible());
    classic().onMentrixSignatureUpdated(0);
    EXPECT_FALSE(classic().waitingDialog()->isVisible());
    EXPECT_EQ(actions(), QStringList{"Push"});

    // Refused under optimization: the text, then a fresh read of the engine.
    engineHas(PUSH | LIFT, NEUTRAL);
    api.suiteCodes["mentrixSetActiveActions"] = 0x800;
    table()->setCurrentCell(0, 1);
    prompts.answers = {QMessageBox::Yes};
    click(ui().mentrix_removeActionButton);
    EXPECT_EQ(overlay(),
              "Unable to set action. The Mentrix detection was deactivated due to optimization "
              "settings.\n\t\t\t\t\t\t\t  You may re-enable the detection by returning to the "
              "Optimization dialog (from the Tool menu) \t\t\t\t\t\t\t  and marking this detection as "
              "being Vital.");
    EXPECT_FALSE(classic().waitingDialog()->isVisible());
    EXPECT_EQ(actions(), (QStringList{"Push", "Lift"}));
}

TEST_F(ClassicMentrix, ItsWaitBoxBelongsToItsHeadsetAndEndsAtTheLimit) {
    MentrixWaitDialog* box = classic().waitingDialog();
    engineHas(PUSH | LIFT, NEUTRAL);
    table()->setCurrentCell(1, 1);
    prompts.answers = {QMessageBox::Yes};
    click(ui().mentrix_removeActionButton);
    ASSERT_TRUE(box->isVisible());
    secondHeadsetArrives(); // its refresh is not headset 0's update
    EXPECT_TRUE(box->isVisible());
    classic().onMentrixSignatureUpdated(1);
    EXPECT_TRUE(box->isVisible());
    classic().onMentrixSignatureUpdated(0);
    EXPECT_FALSE(box->isVisible());

    // Headset 1's neutral recording, whose end never comes.
    click(ui().mentrix_neutralSamplingButton);
    click(ui().mentrix_neutralSamplingButton);
    ASSERT_TRUE(classic().waitsFor(1));
    ASSERT_TRUE(box->isVisible());
    clock.advanceMs(MentrixSuiteBase::WAIT_LIMIT_MS);
    ASSERT_TRUE(ZuvTest::runEventsUntil([&] { return !box->isVisible(); }, 20000));
    ASSERT_FALSE(prompts.boxes.empty());
    EXPECT_EQ(prompts.boxes.back().title, MentrixSuiteBase::WAIT_LIMIT_TITLE);
    EXPECT_TRUE(prompts.boxes.back().text.contains(
        "headset 1 within 30 seconds, so the neutral recording may not have been saved"))
        << qPrintable(prompts.boxes.back().text);
}

namespace {

// How headset 0's training on the classic page ends.
enum class ClassicEnd {
    QuestionWithdrawn,
    RejectedAfterAnotherIsSelected,
    HeadsetLeaves,
    EngineFails,
    WaitLimit
};

class ClassicTrainingEnd : public ClassicMentrix, public ::testing::WithParamInterface<ClassicEnd> {
protected:
    bool idle() {
        const auto usable = [this](QWidget* widget) { return widget->isEnabledTo(page); };
        return !classic().isInTraining() && !classic().isNeutralRecording() &&
               classic().trainingHeadsetId() == -1 && usable(ui().mentrix_startTrainingButton) &&
               ui().mentrix_startTrainingButton->text() == "Start Training" &&
               ui().mentrix_trainingProgressBar->isHidden() &&
               ui().mentrix_trainingProgressBar->value() == 0 &&
               ui().mentrixTrainingBoardWidget_2->isHidden() && !classic().waitingDialog()->isVisible() &&
               ui().mentrix_controlTab->isTabEnabled(0) && ui().mentrix_controlTab->isTabEnabled(2);
    }
    // The selected headset trains Neutral up to the engine's start.
    void trainingRuns() {
        const int user = window->selectedHeadset();
        click(ui().mentrix_startTrainingButton);
        ASSERT_EQ(engineCalls("mentrixSetTrainingControl " + std::to_string(user) + " 1"), 1);
        classic().onMentrixTrainingStarted(user); // no bridge signal reaches this controller
        ASSERT_TRUE(classic().isInTraining());
    }
};

std::ostream& operator<<(std::ostream& out, ClassicEnd end) {
    static const char* const NAMES[] = {"question withdrawn", "rejected after another is selected",
                                        "headset leaves", "engine fails", "wait limit"};
    return out << NAMES[static_cast<int>(end)];
}

} // namespace

// However headset 0's training ends, the page goes back to idle for the
// headset selected then, and that headset's next training is asked.
TEST_P(ClassicTrainingEnd, LeavesThePageIdleForTheNextTraining) {
    engineHas(PUSH, NEUTRAL);
    trainingRuns();
    if (HasFatalFailure())
        return;
    switch (GetParam()) {
    case ClassicEnd::QuestionWithdrawn:
        prompts.answers = {QMessageBox::NoButton};
        classic().onMentrixTrainingSucceeded(0);
        ASSERT_EQ(prompts.boxes.size(), 1u);
        break;
    case ClassicEnd::RejectedAfterAnotherIsSelected:
        secondHeadsetArrives();
        prompts.answers = {QMessageBox::No};
        classic().onMentrixTrainingSucceeded(0); // its own, although not selected
        EXPECT_EQ(engineCalls("mentrixSetTrainingControl 0 3"), 1);
        EXPECT_FALSE(idle()) << "the engine's reply ends it";
        classic().onMentrixTrainingRejected(0);
        break;
    case ClassicEnd::HeadsetLeaves:
        secondHeadsetArrives();
        api.pushUserRemoved(0);
        pump();
        break;
    case ClassicEnd::EngineFails:
        api.pushError("the engine went");
        pump();
        EXPECT_TRUE(idle());
        window->on_actionConnectToZuvEngine_triggered();
        api.pushUserAdded(0);
        pump();
        break;
    case ClassicEnd::WaitLimit:
        prompts.answers = {QMessageBox::Yes};
        classic().onMentrixTrainingSucceeded(0);
        EXPECT_EQ(engineCalls("mentrixSetTrainingControl 0 2"), 1);
        ASSERT_TRUE(classic().waitingDialog()->isVisible());
        clock.advanceMs(MentrixSuiteBase::WAIT_LIMIT_MS);
        ASSERT_TRUE(ZuvTest::runEventsUntil([&] { return !classic().waitingDialog()->isVisible(); }));
        break;
    }
    EXPECT_TRUE(idle());

    const int user = window->selectedHeadset();
    const std::string id = std::to_string(user);
    ASSERT_NE(user, -1);
    api.suiteCalls.clear();
    prompts.boxes.clear();
    trainingRuns();
    if (HasFatalFailure())
        return;
    prompts.answers = {QMessageBox::Yes};
    classic().onMentrixTrainingSucceeded(user);
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(prompts.boxes[0].title, "Training Completed");
    EXPECT_EQ(engineCalls("mentrixSetTrainingControl " + id + " 2"), 1);
    classic().onMentrixTrainingCompleted(user);
    EXPECT_TRUE(idle());
}

INSTANTIATE_TEST_SUITE_P(EachEnd, ClassicTrainingEnd,
                         ::testing::Values(ClassicEnd::QuestionWithdrawn,
                                           ClassicEnd::RejectedAfterAnotherIsSelected,
                                           ClassicEnd::HeadsetLeaves, ClassicEnd::EngineFails,
                                           ClassicEnd::WaitLimit));

TEST_F(ClassicMentrix, AddingAndEditingActionsGoThroughApplyOrCancel) {
    engineHas(PUSH | LIFT, NEUTRAL);
    click(ui().mentrix_addActionButton);
    ASSERT_EQ(table()->rowCount(), 3);
    EXPECT_TRUE(classic().isEditing());
    EXPECT_TRUE(ui().mentrix_applyActionButton->isVisible());
    EXPECT_TRUE(ui().mentrix_cancelActionButton->isVisible());
    EXPECT_FALSE(ui().mentrix_addActionButton->isVisible());
    EXPECT_EQ(ui().mentrix_applyActionButton->pos(), ui().mentrix_removeActionButton->pos());
    EXPECT_FALSE(ui().mentrix_controlTab->isTabEnabled(1));
    EXPECT_FALSE(ui().mentrix_controlTab->isTabEnabled(2));
    EXPECT_FALSE(ui().userControl_groupBox->isEnabled());
    EXPECT_FALSE(rowButton(0, 2)->isEnabled());
    EXPECT_EQ(ui().mentrix_difficultyLevel_label->text(), status("Expert Only!", QColor("purple")));
    auto* choice = qobject_cast<QComboBox*>(table()->cellWidget(2, 1));
    ASSERT_NE(choice, nullptr);
    EXPECT_FALSE(entries(choice).contains("Push"));
    EXPECT_FALSE(entries(choice).contains("Neutral"));
    choice->setCurrentIndex(choice->findText("Drop"));
    click(ui().mentrix_applyActionButton);
    EXPECT_EQ(engineCalls("mentrixSetActiveActions 0 26"), 1);
    EXPECT_TRUE(classic().waitingDialog()->isVisible());
    classic().onMentrixSignatureUpdated(0);
    EXPECT_EQ(actions(), (QStringList{"Push", "Lift", "Drop"}));
    EXPECT_FALSE(classic().isEditing());
    EXPECT_TRUE(ui().userControl_groupBox->isEnabled());

    // Editing swaps a row's action; cancel puts the table back.
    table()->setCurrentCell(1, 1);
    click(ui().mentrix_editActionButton);
    auto* swap = qobject_cast<QComboBox*>(table()->cellWidget(1, 1));
    ASSERT_NE(swap, nullptr);
    EXPECT_EQ(swap->currentText(), "Lift");
    EXPECT_EQ(classic().rowAction(1), static_cast<int>(LIFT));
    swap->setCurrentIndex(swap->findText("Pull"));
    click(ui().mentrix_cancelActionButton);
    EXPECT_EQ(actions(), (QStringList{"Push", "Lift", "Drop"}));
    EXPECT_FALSE(classic().isEditing());

    table()->setCurrentCell(1, 1);
    click(ui().mentrix_editActionButton);
    swap = qobject_cast<QComboBox*>(table()->cellWidget(1, 1));
    swap->setCurrentIndex(swap->findText("Pull"));
    api.suiteCodes["mentrixSetActiveActions"] = 0x306;
    click(ui().mentrix_applyActionButton);
    EXPECT_EQ(engineCalls("mentrixSetActiveActions 0 22"), 1);
    EXPECT_EQ(overlay(), "Invalid list of active actions.");
    EXPECT_EQ(actions(), (QStringList{"Push", "Lift", "Drop"}));
    table()->setCurrentCell(1, 1);
    click(ui().mentrix_editActionButton);
    api.suiteCodes["mentrixSetActiveActions"] = 0x800;
    click(ui().mentrix_applyActionButton);
    EXPECT_EQ(overlay(), "Unable to set action. The Mentrix detection was deactivated due to optimization "
                         "settings.\n\t\t\t\t  You may re-enable the detection by returning to the Optimization "
                         "dialog (from the Tool menu) \t\t\t\t  and marking this detection as being Vital.");
    EXPECT_FALSE(classic().isEditing());
}

TEST_F(ClassicMentrix, NeutralRecordingStopsByItselfAndGivesWayToATraining) {
    engineHas(PUSH, NEUTRAL);
    classic().setNeutralRecordingDuration(60);
    click(ui().mentrix_neutralSamplingButton);
    EXPECT_EQ(engineCalls("mentrixStartSamplingNeutral 0"), 1);
    EXPECT_TRUE(classic().isNeutralRecording());
    EXPECT_EQ(ui().mentrix_neutralSamplingButton->text(), "Stop Recording...");
    EXPECT_FALSE(ui().mentrix_trainingControl_groupBox->isEnabled());
    EXPECT_EQ(ui().mentrix_trainingProgressBar->maximum(), 0);
    ZuvState noisy = mentrixState(MTX_NEUTRAL, 0.0f, false);
    classic().onMentrixZuvStateChanged(0, &noisy); // the window hands this controller its states
    EXPECT_EQ(ui().mentrix_trainingProgress_label->text(),
              "<font color='red'>Signal is noisy!! Neutral data is not saved...</font>");
    EXPECT_TRUE(ZuvTest::runEventsUntil([&] { return !classic().isNeutralRecording(); }));
    EXPECT_EQ(engineCalls("mentrixStopSamplingNeutral 0"), 1);
    EXPECT_FALSE(ui().mentrix_neutralSamplingButton->isEnabled());
    EXPECT_TRUE(classic().waitingDialog()->isVisible());
    classic().onMentrixNeutralSamplingCompleted(0);
    EXPECT_TRUE(ui().mentrix_neutralSamplingButton->isEnabled());
    EXPECT_FALSE(classic().waitingDialog()->isVisible());

    // Thirty seconds unless told otherwise; a training stops the recording.
    classic().setNeutralRecordingDuration(MentrixSuiteWidget::NEUTRAL_RECORDING_MS);
    click(ui().mentrix_neutralSamplingButton);
    const QList<QTimer*> timers = classic().findChildren<QTimer*>();
    const auto running = std::find_if(timers.begin(), timers.end(), [](QTimer* t) { return t->isActive(); });
    ASSERT_NE(running, timers.end());
    EXPECT_EQ((*running)->interval(), 30000);
    EXPECT_TRUE((*running)->isSingleShot());
    classic().onRowTrainClicked(0);
    click(ui().mentrixGoTrainingButton_2);
    EXPECT_FALSE(classic().isNeutralRecording());
    EXPECT_EQ(engineCalls("mentrixStopSamplingNeutral 0"), 2);
    EXPECT_EQ(ui().mentrix_startTrainingButton->text(), "ABORT TRAINING");
    EXPECT_EQ(ui().mentrix_trainingProgress_label->text(), "Get Ready...");

    // A refused recording says why.
    classic().onMentrixTrainingReset(0);
    api.suiteCodes["mentrixStartSamplingNeutral"] = 0x800;
    click(ui().mentrix_neutralSamplingButton);
    EXPECT_EQ(overlay(), "Unable to start neutral recording. This detection was deactivated due to optimization "
                         "settings.\n\t\t\t\t  You may re-enable the detection by returning to the Optimization "
                         "dialog (from the Tool menu) \t\t\t\t  and marking this detection as being Vital.");
    EXPECT_FALSE(classic().isNeutralRecording());
}

TEST_F(ClassicMentrix, TrainingDisappearFadesTheCubeWithTheProgress) {
    engineHas(DISAPPEAR, NEUTRAL);
    classic().onRowTrainClicked(0);
    EXPECT_TRUE(ui().mentrixTrainingBoardWidget_2->isVisible());
    EXPECT_TRUE(ui().mentrix_cubeAutoMoveCheckBox->isVisible());
    ui().mentrix_cubeAutoMoveCheckBox->setChecked(true);
    click(ui().mentrix_startTrainingButton);
    EXPECT_EQ(engineCalls("mentrixSetTrainingAction 0 8192"), 1);
    classic().onMentrixTrainingStarted(0); // no bridge signal reaches this controller
    EXPECT_TRUE(classic().isInTraining());
    EXPECT_TRUE(ui().mentrix_startTrainingButton->isEnabled());
    EXPECT_EQ(ui().mentrixTrainingLabel_2->text(), "Training in progress...");
    clock.advanceMs(2000); // a quarter of the 8 s
    EXPECT_TRUE(ZuvTest::runEventsUntil([&] { return ui().mentrix_trainingProgressBar->value() == 25; }));
    EXPECT_EQ(cube().action(), MTX_DISAPPEAR);
    EXPECT_EQ(cube().power(), 25.0);

    prompts.answers = {QMessageBox::Yes};
    classic().onMentrixTrainingSucceeded(0);
    EXPECT_EQ(prompts.boxes.back().text, "<p>Training on <b>Disappear</b> is completed.</p><p>Accept this "
                                         "training?</p>");
    EXPECT_EQ(ui().mentrix_trainingProgressBar->value(), 100);
    EXPECT_EQ(ui().mentrix_trainingProgress_label->text(), "Training Completed.");
    EXPECT_EQ(engineCalls("mentrixSetTrainingControl 0 2"), 1);
    EXPECT_TRUE(classic().waitingDialog()->isVisible());
    api.mentrixTrainedActions = NEUTRAL | DISAPPEAR;
    classic().onMentrixTrainingCompleted(0);
    EXPECT_FALSE(classic().waitingDialog()->isVisible());
    EXPECT_EQ(entries(ui().mentrix_trainAction_comboBox), (QStringList{"Neutral", "Disappear"}));
    EXPECT_EQ(ui().mentrix_trainAction_comboBox->currentText(), "Disappear"); // the started action
    EXPECT_TRUE(ui().mentrix_clearTrainingButton->isEnabled());
}

TEST_F(ClassicMentrix, StatesShowTheActionAndHighlightTheFiringRow) {
    ZuvKey::ZuvMapping* mapping = window->findOrCreateMapping(0, ZuvKey::ZuvAction::Lift);
    mapping->keys = "l";
    mapping->condition(0)->rule.setRule(ZuvKey::ZuvActionRule::GreaterThan);
    mapping->condition(0)->threshold = 0.5;
    engineHas(PUSH | LIFT, NEUTRAL | PUSH | LIFT);
    auto keysOf = [&](int row) { return qobject_cast<QLineEdit*>(table()->cellWidget(row, 4)); };
    EXPECT_EQ(keysOf(1)->text(), "l");
    classic().onMentrixZuvStateChanged(0, [] {
        static ZuvState state = mentrixState(MTX_LIFT, 0.75f);
        return &state;
    }());
    EXPECT_EQ(ui().mentrix_currentAction_label->text(), status("Current Action: Lift", Qt::green));
    EXPECT_EQ(ui().mentrix_actionPowerBar->value(), 75);
    EXPECT_EQ(cube().action(), MTX_LIFT);
    EXPECT_EQ(keysOf(1)->styleSheet(), "QLineEdit{margin-left:5px;background-color:#ff6600;}");
    EXPECT_EQ(keysOf(0)->styleSheet(), "QLineEdit{margin-left:5px;background-color:#ffffff;}");
    EXPECT_EQ(ui().mentrix_detectionStatus_label->text(), status("Active", Qt::blue));
    ZuvState quiet = mentrixState(MTX_LIFT, 0.25f, false);
    classic().onMentrixZuvStateChanged(0, &quiet);
    EXPECT_EQ(keysOf(1)->styleSheet(), "QLineEdit{margin-left:5px;background-color:#ffffff;}");
    EXPECT_EQ(ui().mentrix_detectionStatus_label->text(), status("Deactivated: Signal is noisy", Qt::red));
    // Another user's state is not this tab's.
    ZuvState other = mentrixState(MTX_PUSH, 0.9f);
    classic().onMentrixZuvStateChanged(1, &other);
    EXPECT_EQ(cube().action(), MTX_LIFT);
}

TEST_F(ClassicMentrix, SignatureCachingGoesStraightToTheEngineSeam) {
    QSignalSpy changed(&bridge(), &ZuvEngineWidget::internalStateChanged);
    engineHas(PUSH, NEUTRAL);
    const int before = changed.count();
    // A click on the group box's check box toggles it.
    QGroupBox* box = ui().mentrix_enableSignatureCache_groupBox;
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.subControls = QStyle::SC_GroupBoxCheckBox | QStyle::SC_GroupBoxLabel;
    option.text = box->title();
    option.state |= QStyle::State_Off;
    const QRect indicator =
        box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxCheckBox, box);
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, indicator.center());
    ASSERT_TRUE(box->isChecked());
    EXPECT_EQ(engineCalls("mentrixSetSignatureCaching 0 1"), 1);
    EXPECT_EQ(changed.count(), before + 1);
    classic().onMentrixSignatureCacheSizeChanged(0, 12);
    EXPECT_EQ(engineCalls("mentrixSetSignatureSize 0 12"), 1);
    EXPECT_EQ(changed.count(), before + 2);
    api.suiteCodes["mentrixSetSignatureSize"] = 0x302;
    classic().onMentrixSignatureCacheSizeChanged(0, 13);
    EXPECT_EQ(changed.count(), before + 2);

    // A refused sensitivity says why and reads the engine again.
    api.suiteCodes["mentrixSetActionSensitivity"] = 0x800;
    ui().mentrix_action1SensitivitySlider->setValue(8);
    EXPECT_EQ(overlay(), "Unable to adjust sensitivity. This detection was deactivated due to optimization "
                         "settings.\n\t\t\t  You may re-enable the detection by returning to the Optimization "
                         "dialog (from the Tool menu) \t\t\t  and marking this detection as being Vital.");
    EXPECT_EQ(ui().mentrix_action1SensitivitySlider->value(), api.mentrixSensitivity[0]);
}

TEST_F(ClassicMentrix, ThePageIsSetUpAsTheWindowLeavesIt) {
    EXPECT_TRUE(ui().mentrix_controlTab->isHidden());
    EXPECT_EQ(ui().mentrix_resetCubeButton->text(), "Reset cube position (Ctrl+R)");
    EXPECT_EQ(ui().mentrix_resetCubeButton->shortcut(), QKeySequence("Ctrl+R"));
    ui().mentrix_levelSkillBar->ensurePolished();
    EXPECT_EQ(ui().mentrix_levelSkillBar->palette().color(QPalette::Highlight), QColor(Qt::darkGreen));
    EXPECT_EQ(table()->columnCount(), 6);
    EXPECT_EQ(table()->horizontalHeaderItem(0)->text(), "Trained?");
    EXPECT_EQ(table()->horizontalHeaderItem(1)->text(), "Action");
    EXPECT_EQ(table()->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_FALSE(ui().mentrix_applyActionButton->isVisible());
    EXPECT_FALSE(classic().trainingFailedBox()->isVisible());
    EXPECT_FALSE(classic().waitingDialog()->isVisible());
    // The reset button takes the cube back to the centre.
    ui().mentrix_cubeGLFrame->setAction(MTX_PUSH, 100);
    ui().mentrix_cubeGLFrame->updateCubePosition();
    QTest::qWait(20);
    ui().mentrix_cubeGLFrame->updateCubePosition();
    click(ui().mentrix_resetCubeButton);
    float z = 1.0f;
    ui().mentrix_cubeGLFrame->view()->state(nullptr, nullptr, &z);
    EXPECT_EQ(z, 0.0f);
}
