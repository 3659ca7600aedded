// The visible Mentrix tab driven through the main window's widgets against
// the scripted engine: the four trainer rows and how they follow the engine's
// active and trained actions, a row's choice that changes the engine's mask,
// training from TRAIN through GO to the accept question and the engine's end
// events, the wait box of an accepted training with two headsets, the
// auto-move cube, states and the key highlight, the KEY and RESET buttons,
// key maps, and the refusals in the window's overlay.

#include "MentrixTabFixture.h"

#include "controlpanel/suites/mentrix/ActionComboWidget.h"
#include "controlpanel/suites/mentrix/MentrixRowButtons.h"
#include "controlpanel/suites/mentrix/MentrixWaitDialog.h"
#include "controlpanel/suites/zuvkey/ZuvMappingModel.h"
#include "controlpanel/suites/zuvkey/dialog/KeySimulationConfigureDialog.h"
#include "support/DebugLines.h"
#include "support/EventLoop.h"
#include "support/Screenshots.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QWindow>

#include <cstdlib>
#include <ostream>

using namespace Zuvion;
using namespace Zuvion::ZuvKey;
using ZuvTest::MentrixTabFixture;

namespace {

constexpr unsigned NEUTRAL = MTX_NEUTRAL, PUSH = MTX_PUSH, PULL = MTX_PULL, LIFT = MTX_LIFT, DROP = MTX_DROP,
                   LEFT = MTX_LEFT, RIGHT = MTX_RIGHT, ROTATE_LEFT = MTX_ROTATE_LEFT,
                   DISAPPEAR = MTX_DISAPPEAR;

const QColor BOARD_BLUE(MentrixSuiteWidgetNew::BOARD_BLUE);

const QString OPTIMIZATION_TEXT = "Unable to set action. The Mentrix detection was deactivated due to "
                                  "optimization settings.\n\t\t\t  You may "
                                  "re-enable the detection by returning to the Optimization dialog (from the "
                                  "Tool menu) \t\t\t  and marking "
                                  "this detection as being Vital.";

class MentrixTrainer : public MentrixTabFixture {
protected:
    ActionComboWidget* combo(int row) { return trainer().rowCombo(row); }
    QString shown(int row) { return combo(row)->currentText(); }
    MentrixButtonWidget* button(int row, int role) { return trainer().rowButton(row, role); }
    QLineEdit* keysOf(int row) {
        return qobject_cast<QLineEdit*>(trainer().trainerTableWidget()->cellWidget(row, 4));
    }
    // The rows' current texts, top to bottom.
    QStringList rows() {
        QStringList texts;
        for (int row = 0; row < 4; ++row)
            texts << shown(row);
        return texts;
    }
    bool rowEnabled(int row) { return combo(row)->isEnabled() && button(row, ROW_TRAIN_ROLE)->isEnabled(); }
    // Picks a row's entry by its text, as a user does.
    void choose(int row, const QString& text) {
        const int index = combo(row)->findText(text);
        ASSERT_GE(index, 0) << qPrintable(text);
        combo(row)->setCurrentIndex(index);
    }
    void showTab() {
        window->show();
        ui().algorithmTabWidget->setCurrentIndex(ZuvionControlPanel::MENTRIX_PAGE);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), 20000));
    }
    static void click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    const CubeMotion& cube() { return ui().mentrix_cubeGLFrameNew->motion(); }

    // Train the row's action up to the engine's start event.
    void startTraining(int row) {
        click(button(row, ROW_TRAIN_ROLE));
        click(ui().mentrixGoTrainingButton);
        trainingEvent(ZE_MENTRIX_TRAINING_STARTED);
        ASSERT_TRUE(trainer().isInTraining());
    }
};

} // namespace

TEST_F(MentrixTrainer, TheTableHoldsFourLabelledRowsOfControls) {
    QTableWidget* table = trainer().trainerTableWidget();
    ASSERT_EQ(table, ui().ChooseActionTable);
    ASSERT_EQ(table->rowCount(), 4);
    ASSERT_EQ(table->columnCount(), 6);
    EXPECT_FALSE(table->horizontalHeader()->isVisible());
    EXPECT_FALSE(table->verticalHeader()->isVisible());
    EXPECT_EQ(table->selectionMode(), QAbstractItemView::NoSelection);
    EXPECT_EQ(table->styleSheet(), "QTableWidget{background-color:transparent;border-style:none;}");
    for (int column = 0; column < 6; ++column)
        EXPECT_EQ(table->columnWidth(column), MentrixSuiteWidgetNew::COLUMN_WIDTHS[column]);
    const char* labels[] = {"easy", "medium", "hard", "extreme"};
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(table->rowHeight(row), 40);
        EXPECT_EQ(table->item(row, 0)->text(), labels[row]);
        EXPECT_EQ(table->item(row, 0)->font().weight(), 75);
        EXPECT_FALSE(table->item(row, 0)->flags() & Qt::ItemIsEditable);
        EXPECT_EQ(combo(row)->row(), row);
        EXPECT_EQ(button(row, ROW_TRAIN_ROLE)->text(), "TRAIN");
        EXPECT_EQ(button(row, ROW_CLEAR_ROLE)->text(), "RESET");
        EXPECT_EQ(button(row, ROW_KEY_ROLE)->text(), "KEY");
        EXPECT_EQ(button(row, ROW_KEY_ROLE)->row(), row);
        EXPECT_TRUE(
            button(row, ROW_TRAIN_ROLE)->styleSheet().contains("url(:./Resources/blackButtonUp.png)"));
        EXPECT_TRUE(keysOf(row)->isReadOnly());
        EXPECT_EQ(keysOf(row)->styleSheet(), "QLineEdit{margin-left:5px;}");
    }
    // The dialogs wait hidden; the board is down; the status asks for Neutral.
    EXPECT_FALSE(trainer().waitingDialog()->isVisible());
    QMessageBox* failed = trainer().trainingFailedBox();
    EXPECT_FALSE(failed->isVisible());
    EXPECT_EQ(failed->windowTitle(), "Training Failed");
    EXPECT_EQ(failed->text(),
              "<p>Last training section failed as signal was noisy.</p><p>Please try again.</p>");
    EXPECT_EQ(failed->icon(), QMessageBox::Warning);
    EXPECT_EQ(failed->standardButtons(), QMessageBox::Ok);
    EXPECT_EQ(failed->parent(), nullptr);
    EXPECT_TRUE(ui().mentrixTrainingBoardWidget->isHidden());
    EXPECT_EQ(ui().ActionDetectionStatusLabel->text(),
              status("Deactivated: Neutral training required", Qt::red));
}

TEST_F(MentrixTrainer, RowsShowTrainedActionsFirstThenUntrainedOnesThenAChoice) {
    ZuvTest::DebugLines debug;
    engineHas(PUSH | LIFT | DISAPPEAR, NEUTRAL | DISAPPEAR | LIFT);
    EXPECT_EQ(rows(), (QStringList{"Lift", "Disappear", "Push", "CHOOSE ACTION"}));
    for (int row = 0; row < 4; ++row)
        EXPECT_TRUE(rowEnabled(row)) << row;
    EXPECT_TRUE(button(0, ROW_CLEAR_ROLE)->isEnabled());
    EXPECT_TRUE(button(1, ROW_CLEAR_ROLE)->isEnabled());
    EXPECT_FALSE(button(2, ROW_CLEAR_ROLE)->isEnabled());
    // An active row offers NONE, its own action and the inactive ones.
    EXPECT_EQ(entries(combo(0)), (QStringList{"NONE", "Pull", "Lift", "Drop", "Left", "Right", "Rotate Left",
                                              "Rotate Right", "Rotate Clockwise", "Rotate Anti-clockwise",
                                              "Rotate Forwards", "Rotate Reverse"}));
    EXPECT_EQ(combo(0)->itemData(0).toInt(), -1);
    EXPECT_EQ(combo(0)->currentData().toInt(), static_cast<int>(LIFT));
    EXPECT_EQ(entries(combo(3)).first(), "CHOOSE ACTION");
    EXPECT_FALSE(entries(combo(3)).contains("Push"));
    EXPECT_EQ(entries(ui().NeutralActionComboBox), QStringList{"Neutral"});
    EXPECT_TRUE(ui().ResetMtxNeutralPushButton->isEnabled());
    EXPECT_EQ(ui().ActionDetectionStatusLabel->text(),
              status("Deactivated: Some actions are untrained", Qt::red));
    for (const char* line :
         {"Mentrix : Getting user 0 profile settings...", "Mentrix : Updating actions table items...",
          "Mentrix : Got active actions setting", "Mentrix : Got trained signature actions setting",
          "Mentrix : Got training time setting", "Mentrix : successfully refreshed profile for user 0."})
        EXPECT_TRUE(debug.contains(line)) << line;
    EXPECT_EQ(trainer().trainingTimeMs(), 8000u);
}

TEST_F(MentrixTrainer, TheNumberOfActiveActionsDecidesTheRowsOnOffer) {
    // One action: no NONE (the last one stays), a choice below, the rest off.
    engineHas(PUSH, 0);
    EXPECT_EQ(entries(combo(0)).first(), "Push");
    EXPECT_EQ(shown(1), "CHOOSE ACTION");
    EXPECT_TRUE(rowEnabled(0));
    EXPECT_TRUE(rowEnabled(1));
    EXPECT_FALSE(rowEnabled(2));
    EXPECT_FALSE(rowEnabled(3));
    EXPECT_FALSE(ui().ResetMtxNeutralPushButton->isEnabled());

    // Four: every row holds one, none offers a choice.
    engineHas(PUSH | PULL | LIFT | DROP, PULL);
    EXPECT_EQ(rows(), (QStringList{"Pull", "Push", "Lift", "Drop"}));
    for (int row = 0; row < 4; ++row) {
        EXPECT_TRUE(rowEnabled(row));
        EXPECT_FALSE(entries(combo(row)).contains("CHOOSE ACTION"));
    }

    // More than four, as a remote engine may report: the first four rows.
    engineHas(PUSH | PULL | LIFT | DROP | LEFT | RIGHT, RIGHT | LEFT);
    EXPECT_EQ(rows(), (QStringList{"Left", "Right", "Push", "Pull"}));

    // None: the rows keep what they showed; Neutral's line follows the engine.
    engineHas(PUSH | LIFT, NEUTRAL);
    ASSERT_TRUE(ui().ResetMtxNeutralPushButton->isEnabled());
    engineHas(0, 0);
    EXPECT_EQ(rows().mid(0, 3), (QStringList{"Push", "Lift", "CHOOSE ACTION"}));
    EXPECT_FALSE(ui().ResetMtxNeutralPushButton->isEnabled());
}

TEST_F(MentrixTrainer, ARowsChoiceSetsTheEnginesActiveActions) {
    engineHas(PUSH | LIFT, 0);
    choose(0, "NONE");
    EXPECT_EQ(engineCalls("mentrixSetActiveActions 0 8"), 1);
    EXPECT_EQ(api.mentrixActiveActions, LIFT);
    EXPECT_EQ(rows().mid(0, 2), (QStringList{"Lift", "CHOOSE ACTION"}));
    EXPECT_FALSE(trainer().waitingDialog()->isVisible());

    choose(1, "Drop");
    EXPECT_EQ(api.mentrixActiveActions, LIFT | DROP);
    EXPECT_EQ(rows().mid(0, 3), (QStringList{"Lift", "Drop", "CHOOSE ACTION"}));

    // Refusals keep the engine's mask and say why.
    for (const auto& [code, text] : {std::pair{0x306, QString("Invalid list of active actions.")},
                                     std::pair{0x800, OPTIMIZATION_TEXT}}) {
        clearOverlay();
        api.suiteCodes["mentrixSetActiveActions"] = code;
        choose(2, "Left");
        EXPECT_EQ(overlay(), text);
        EXPECT_EQ(api.mentrixActiveActions, LIFT | DROP);
        EXPECT_EQ(rows().mid(0, 3), (QStringList{"Lift", "Drop", "CHOOSE ACTION"}));
    }
}

TEST_F(MentrixTrainer, TrainingRunsFromTrainAndGoToTheAcceptedProfile) {
    ZuvMapping* keys = window->findOrCreateMapping(0, ZuvAction::Lift);
    ASSERT_NE(keys, nullptr);
    keys->keys = "l";
    engineHas(PUSH | LIFT | DISAPPEAR, NEUTRAL | DISAPPEAR);
    showTab();
    sendState(0, mentrixState(MTX_DISAPPEAR, 0.3f));
    const QImage rowsShot = screenshotOf(ui().mentrixSuiteTab, "mentrix_tab_rows");
    EXPECT_GT(ZuvTest::distinctColours(rowsShot), 200);
    click(button(1, ROW_TRAIN_ROLE));
    EXPECT_TRUE(ui().mentrixTrainingBoardWidget->isVisible());
    EXPECT_EQ(ui().MentrixActionTrainingName->text(), "TRAIN [PUSH]");
    EXPECT_EQ(ui().MentrixTrainingInform1->text(), "KEEP YOUR THOUGHTS CONSTANT AND CONSISTENT");
    EXPECT_TRUE(ui().mentrix_cubeAutoMoveCheckBoxNew->isVisible());
    EXPECT_TRUE(ui().mentrixTrainingProgressBarNew->isVisible());
    const QImage boardShot = screenshotOf(ui().mentrixSuiteTab, "mentrix_tab_train_push");
    EXPECT_GT(ZuvTest::distinctColours(boardShot), 200);

    click(ui().mentrixGoTrainingButton);
    EXPECT_EQ(engineCalls("mentrixSetTrainingAction 0 2"), 1);
    EXPECT_EQ(engineCalls("mentrixSetTrainingControl 0 1"), 1);
    EXPECT_FALSE(ui().mentrixGoTrainingButton->isEnabled());
    EXPECT_FALSE(ui().mentrixCancelTrainingButton->isEnabled());
    EXPECT_EQ(ui().mentrixCancelTrainingButton->text(), "ABORT TRAINING");
    EXPECT_FALSE(ui().userControl_groupBox->isEnabled());

    trainingEvent(ZE_MENTRIX_TRAINING_STARTED);
    EXPECT_TRUE(trainer().isInTraining());
    EXPECT_TRUE(ui().mentrixCancelTrainingButton->isEnabled());
    EXPECT_EQ(ui().mentrixTrainingLabel->text(), "Training in progress...");
    clock.advanceMs(4000); // half of the 8 s
    EXPECT_TRUE(ZuvTest::runEventsUntil([&] { return ui().mentrixTrainingProgressBarNew->value() == 50; }));
    clock.advanceMs(60000); // the engine is late: the bar stays full
    EXPECT_TRUE(ZuvTest::runEventsUntil([&] { return ui().mentrixTrainingProgressBarNew->value() == 100; }));
    // A state while training says whether the data is kept.
    sendState(0, mentrixState(MTX_NEUTRAL, 0.0f, false));
    EXPECT_EQ(ui().mentrixTrainingLabel->text(), "Signal is noisy!! Training data is not saved...");

    prompts.answers = {QMessageBox::Yes};
    trainingEvent(ZE_MENTRIX_TRAINING_SUCCEEDED);
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(prompts.boxes[0].icon, QMessageBox::Question);
    EXPECT_EQ(prompts.boxes[0].title, "Training Completed");
    EXPECT_EQ(prompts.boxes[0].text,
              "<p>Training on <b>Push</b> is completed.</p><p>Accept this training?</p>");
    EXPECT_EQ(engineCalls("mentrixSetTrainingControl 0 2"), 1);
    EXPECT_FALSE(trainer().isInTraining());
    EXPECT_EQ(ui().mentrixTrainingLabel->text(), "Training Completed.");
    EXPECT_FALSE(ui().MentrixTrainingInform1->isVisible()) << "how to train is over";
    EXPECT_TRUE(trainer().waitingDialog()->isVisible());

    api.mentrixTrainedActions = NEUTRAL | DISAPPEAR | PUSH;
    trainingEvent(ZE_MENTRIX_TRAINING_COMPLETED);
    EXPECT_FALSE(trainer().waitingDialog()->isVisible());
    EXPECT_FALSE(ui().mentrixTrainingBoardWidget->isVisible());
    EXPECT_TRUE(ui().mentrixGoTrainingButton->isEnabled());
    EXPECT_EQ(ui().mentrixGoTrainingButton->text(), "GO");
    EXPECT_TRUE(ui().userControl_groupBox->isEnabled());
    EXPECT_EQ(rows().mid(0, 3), (QStringList{"Push", "Disappear", "Lift"}));
    EXPECT_TRUE(button(0, ROW_CLEAR_ROLE)->isEnabled());
    EXPECT_FALSE(button(2, ROW_CLEAR_ROLE)->isEnabled());
    // The next training's board tells how to train again.
    click(button(1, ROW_TRAIN_ROLE));
    EXPECT_TRUE(ui().MentrixTrainingInform1->isVisible());
}

TEST_F(MentrixTrainer, ARejectedTrainingEndsAndAFailedOneShowsNeutralWhileItsBoxIsUp) {
    engineHas(PUSH, NEUTRAL);
    startTraining(0);
    prompts.answers = {QMessageBox::No};
    trainingEvent(ZE_MENTRIX_TRAINING_SUCCEEDED);
    EXPECT_EQ(engineCalls("mentrixSetTrainingControl 0 3"), 1);
    EXPECT_FALSE(trainer().waitingDialog()->isVisible());
    trainingEvent(ZE_MENTRIX_TRAINING_REJECTED);
    EXPECT_TRUE(ui().mentrixGoTrainingButton->isEnabled());

    startTraining(0);
    bridge().addPendingMentrixEvents(0, 1); // the engine's failure follows the start
    trainingEvent(ZE_MENTRIX_TRAINING_FAILED);
    QMessageBox* failed = trainer().trainingFailedBox();
    EXPECT_TRUE(failed->isVisible());
    EXPECT_FALSE(trainer().isInTraining());
    sendState(0, mentrixState(MTX_PUSH, 0.8f));
    EXPECT_TRUE(failed->isVisible());
    EXPECT_EQ(ui().CurrentActionLabel->text(), status("Current Action: Neutral", BOARD_BLUE));
    EXPECT_EQ(ui().mentrix_actionPowerBarNew->value(), 0);
    EXPECT_EQ(cube().action(), MTX_NEUTRAL);
    EXPECT_EQ(cube().power(), 0.0);
    failed->hide();
    sendState(0, mentrixState(MTX_PUSH, 0.7f));
    EXPECT_EQ(ui().CurrentActionLabel->text(), status("Current Action: Push", Qt::green));
    EXPECT_EQ(ui().mentrix_actionPowerBarNew->value(), 70);
    EXPECT_EQ(cube().action(), MTX_PUSH);
    EXPECT_NEAR(cube().power(), 70.0, 1e-4);
}

// An answer that the engine refuses gets no reply: the tab says so and goes
// back to idle, with no wait box that nothing would end.
TEST_F(MentrixTrainer, ARefusedAnswerLeavesTheTraining) {
    engineHas(PUSH, NEUTRAL);
    showTab();
    const struct {
        QMessageBox::StandardButton answer;
        const char* refusal;
    } answers[] = {
        {QMessageBox::Yes, "Fail to accept training. Algorithm is deactivated due to optimization"},
        {QMessageBox::No, "Fail to reject training. Algorithm is deactivated due to optimization"}};
    for (const auto& a : answers) {
        SCOPED_TRACE(a.refusal);
        api.suiteCodes.erase("mentrixSetTrainingControl");
        startTraining(0);
        api.suiteCodes["mentrixSetTrainingControl"] = 0x800;
        clearOverlay();
        prompts.answers = {a.answer};
        trainingEvent(ZE_MENTRIX_TRAINING_SUCCEEDED);
        EXPECT_EQ(overlay(), a.refusal);
        EXPECT_FALSE(trainer().waitingDialog()->isVisible());
        EXPECT_TRUE(ui().mentrixTrainingBoardWidget->isHidden());
        EXPECT_TRUE(ui().mentrixGoTrainingButton->isEnabled());
        EXPECT_EQ(trainer().trainingHeadsetId(), -1);
        if (a.answer == QMessageBox::Yes) {
            // The overlay shows over the page, which holds the cube's GL
            // window: the screen under its left end, clear of the text, is
            // its light grey, not what the board left there.
            QLabel* shown = window->errorLabel();
            const QPoint at = shown->mapToGlobal(QPoint(4, 4));
            const auto lightGrey = [&] {
                const QImage strip = QGuiApplication::primaryScreen()
                                         ->grabWindow(0, at.x(), at.y(), 40, shown->height() - 8)
                                         .toImage();
                int grey = 0;
                for (int y = 0; y < strip.height(); ++y)
                    for (int x = 0; x < strip.width(); ++x) {
                        const QColor c = strip.pixelColor(x, y);
                        grey +=
                            std::abs(c.red() - 211) + std::abs(c.green() - 211) + std::abs(c.blue() - 211) <
                            24;
                    }
                return grey * 10 >= strip.width() * strip.height() * 9;
            };
            EXPECT_TRUE(ZuvTest::runEventsUntil(lightGrey, 20000));
            EXPECT_TRUE(keepScreenshot("mentrix_refused_answer"));
        }
    }
}

TEST_F(MentrixTrainer, RefusedRequestsShowTheirTextsAndLeaveTheTab) {
    engineHas(PUSH, NEUTRAL);
    api.suiteCodes["mentrixSetTrainingControl"] = 0x302;
    click(button(0, ROW_TRAIN_ROLE));
    click(ui().mentrixGoTrainingButton);
    EXPECT_EQ(overlay(), "Fail to start training. Algorithm is deactivated due to optimization.");
    EXPECT_TRUE(ui().mentrixGoTrainingButton->isEnabled());

    api.suiteCodes.clear();
    startTraining(0);
    clearOverlay();
    api.suiteCodes["mentrixSetTrainingControl"] = 0x302;
    click(ui().mentrixCancelTrainingButton); // aborts while training
    EXPECT_EQ(overlay(), "Fail to abort training. Algorithm is deactivated due to optimization");
    EXPECT_TRUE(trainer().isInTraining());
    api.suiteCodes.clear();
    click(ui().mentrixGoTrainingButton); // GO while training aborts too
    EXPECT_EQ(engineCalls("mentrixSetTrainingControl 0 5"), 1);
    trainingEvent(ZE_MENTRIX_TRAINING_RESET);
    EXPECT_FALSE(trainer().isInTraining());
    // Outside a training, cancel only takes the board down.
    click(button(0, ROW_TRAIN_ROLE));
    click(ui().mentrixCancelTrainingButton);
    EXPECT_FALSE(ui().mentrixTrainingBoardWidget->isVisible());
    EXPECT_EQ(engineCalls("mentrixSetTrainingControl 0 5"), 1);
}

TEST_F(MentrixTrainer, ProgressStaysWithinZeroAndAHundred) {
    EXPECT_EQ(MentrixSuiteBase::trainingProgress(4000, 8000), 50);
    EXPECT_EQ(MentrixSuiteBase::trainingProgress(7999, 8000), 99);
    EXPECT_EQ(MentrixSuiteBase::trainingProgress(9000, 8000), 100);
    EXPECT_EQ(MentrixSuiteBase::trainingProgress(-5, 8000), 0);
    // No training time read yet: nothing to divide by.
    EXPECT_EQ(MentrixSuiteBase::trainingProgress(4000, 0), 0);
    api.mentrixTrainingTime = 0;
    engineHas(PUSH, NEUTRAL);
    startTraining(0);
    clock.advanceMs(3000);
    QTest::qWait(250);
    EXPECT_EQ(ui().mentrixTrainingProgressBarNew->value(), 0);
}

TEST_F(MentrixTrainer, AutoMoveDrivesTheCubeWhileTrainingAndStatesDoNot) {
    struct Case {
        const char* action;
        int bit;
        double force;
    };
    const Case cases[] = {
        {"Rotate Left", MTX_ROTATE_LEFT, 50.0}, {"Push", MTX_PUSH, 1.75}, {"Lift", MTX_LIFT, 1.75}};
    engineHas(PUSH | LIFT | ROTATE_LEFT, NEUTRAL);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        const int row = rows().indexOf(c.action);
        ASSERT_GE(row, 0);
        click(button(row, ROW_TRAIN_ROLE));
        ui().mentrix_cubeAutoMoveCheckBoxNew->setChecked(true);
        click(ui().mentrixGoTrainingButton);
        trainingEvent(ZE_MENTRIX_TRAINING_STARTED);
        EXPECT_EQ(cube().action(), c.bit);
        EXPECT_EQ(cube().power(), c.force);
        EXPECT_EQ(ui().mentrix_actionPowerBarNew->value(), 100);
        const QString label = ui().CurrentActionLabel->text();
        sendState(0, mentrixState(MTX_DROP, 0.9f));
        EXPECT_EQ(cube().action(), c.bit);
        EXPECT_EQ(ui().CurrentActionLabel->text(), label);
        click(ui().mentrixCancelTrainingButton);
        trainingEvent(ZE_MENTRIX_TRAINING_RESET);
        EXPECT_EQ(cube().action(), MTX_NEUTRAL);
    }

    // Disappear fades at 80 on every progress tick.
    engineHas(DISAPPEAR, NEUTRAL);
    click(button(0, ROW_TRAIN_ROLE));
    ui().mentrix_cubeAutoMoveCheckBoxNew->setChecked(true);
    click(ui().mentrixGoTrainingButton);
    trainingEvent(ZE_MENTRIX_TRAINING_STARTED);
    EXPECT_EQ(cube().action(), MTX_NEUTRAL);
    EXPECT_TRUE(ZuvTest::runEventsUntil([&] { return cube().action() == MTX_DISAPPEAR; }));
    EXPECT_EQ(cube().power(), 80.0);

    // Neutral's calibration hides the box and gives no drive.
    click(ui().mentrixCancelTrainingButton);
    trainingEvent(ZE_MENTRIX_TRAINING_RESET);
    click(ui().TrainMtxNeutralPushButton);
    EXPECT_EQ(ui().MentrixActionTrainingName->text(), "WE ARE CALIBRATING YOUR SIGNAL FOR [NEUTRAL]");
    EXPECT_EQ(ui().MentrixTrainingInform1->text(), "CLEAR YOUR MIND, RELAX AND ACT NATURALLY");
    EXPECT_FALSE(ui().mentrix_cubeAutoMoveCheckBoxNew->isVisible());
    EXPECT_EQ(trainer().currentTrainingAction(), MTX_NEUTRAL);
}

TEST_F(MentrixTrainer, StatesOfTheSelectedUserMoveTheCubeAndSayTheStatus) {
    engineHas(PUSH, NEUTRAL | PUSH);
    EXPECT_EQ(ui().ActionDetectionStatusLabel->text(), status("Active", BOARD_BLUE));
    sendState(0, mentrixState(MTX_PUSH, 0.42f));
    EXPECT_EQ(ui().CurrentActionLabel->text(), status("Current Action: Push", Qt::green));
    EXPECT_EQ(ui().mentrix_actionPowerBarNew->value(), 42);
    EXPECT_EQ(cube().action(), MTX_PUSH);
    EXPECT_NEAR(cube().power(), 42.0, 1e-4);
    sendState(0, mentrixState(MTX_NEUTRAL, 0.0f, false));
    EXPECT_EQ(ui().ActionDetectionStatusLabel->text(), status("Deactivated: Signal is noisy", Qt::red));
    EXPECT_EQ(ui().CurrentActionLabel->text(), status("Current Action: Neutral", BOARD_BLUE));

    // Another user's state changes nothing.
    sendState(1, mentrixState(MTX_LIFT, 0.9f));
    EXPECT_EQ(cube().action(), MTX_NEUTRAL);
    EXPECT_EQ(ui().CurrentActionLabel->text(), status("Current Action: Neutral", BOARD_BLUE));

    // With untrained actions a state leaves the status as the refresh said.
    engineHas(PUSH | LIFT, NEUTRAL | PUSH);
    sendState(0, mentrixState(MTX_PUSH, 0.5f));
    EXPECT_EQ(ui().ActionDetectionStatusLabel->text(),
              status("Deactivated: Some actions are untrained", Qt::red));

    // The kept state is reset to an empty one and the cube recentred.
    trainer().resetLastZuvState();
    EXPECT_EQ(cube().action(), MTX_NEUTRAL);
    EXPECT_EQ(ui().mentrix_actionPowerBarNew->value(), 0);
}

TEST_F(MentrixTrainer, AFiringMappingHighlightsTheKeysOfItsRow) {
    ZuvMapping* mapping = window->findOrCreateMapping(0, ZuvAction::Push);
    ASSERT_NE(mapping, nullptr);
    mapping->keys = "p";
    mapping->condition(0)->rule.setRule(ZuvActionRule::GreaterThan);
    mapping->condition(0)->threshold = 0.5;
    engineHas(LIFT | PUSH, NEUTRAL);
    ASSERT_EQ(rows().mid(0, 2), (QStringList{"Push", "Lift"}));
    EXPECT_EQ(keysOf(0)->text(), "p");
    EXPECT_EQ(keysOf(1)->text(), "");

    sendState(0, mentrixState(MTX_PUSH, 0.9f));
    EXPECT_EQ(trainer().highlighted(), MTX_PUSH);
    EXPECT_EQ(keysOf(0)->styleSheet(), "QLineEdit{margin-left:5px;background-color:#ff6600;}");
    sendState(0, mentrixState(MTX_PUSH, 0.2f));
    EXPECT_EQ(trainer().highlighted(), MTX_NEUTRAL);
    EXPECT_EQ(keysOf(0)->styleSheet(), "QLineEdit{margin-left:5px;background-color:#ffffff;}");
}

TEST_F(MentrixTrainer, KeyOpensTheRowsMappingAndAPlaceholderRowNone) {
    int opened = 0;
    trainer().setKeyDialogOpener(KeySimulationDialogOpener([&](KeySimulationConfigureDialog& dialog) {
        ++opened;
        auto* keys = dialog.findChild<QLineEdit*>("keystrokes_lineEdit");
        keys->setText("lift");
        return static_cast<int>(QDialog::Accepted);
    }));
    engineHas(LIFT, NEUTRAL);
    click(button(1, ROW_KEY_ROLE)); // "CHOOSE ACTION"
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(window->zuvKeyModel()->count(), 0);

    click(button(0, ROW_KEY_ROLE));
    EXPECT_EQ(opened, 1);
    ASSERT_EQ(window->zuvKeyModel()->count(), 1);
    const ZuvMapping* made = window->zuvKeyModel()->mapping(0);
    EXPECT_EQ(made->playerNum, 0);
    EXPECT_TRUE(made->isForAction(ZuvAction::Lift));
    EXPECT_EQ(made->keys, "lift");
    EXPECT_EQ(keysOf(0)->text(), "lift");

    // A cancelled dialog changes nothing.
    trainer().setKeyDialogOpener(KeySimulationDialogOpener([&](KeySimulationConfigureDialog& dialog) {
        dialog.findChild<QLineEdit*>("keystrokes_lineEdit")->setText("other");
        return static_cast<int>(QDialog::Rejected);
    }));
    click(button(0, ROW_KEY_ROLE));
    EXPECT_EQ(window->zuvKeyModel()->mapping(0)->keys, "lift");
    EXPECT_EQ(keysOf(0)->text(), "lift");
}

TEST_F(MentrixTrainer, ARowButtonCallsItsControllerByItsRoleAndOtherRolesDoNothing) {
    engineHas(LIFT | PUSH, NEUTRAL | LIFT);
    MentrixButtonWidget* spare = button(2, ROW_KEY_ROLE); // the "CHOOSE ACTION" row
    EXPECT_EQ(spare->row(), 2);
    spare->setRowAndRole(0, 4);
    click(spare);
    EXPECT_TRUE(ui().mentrixTrainingBoardWidget->isHidden());
    EXPECT_TRUE(prompts.boxes.empty());

    spare->setRowAndRole(1, ROW_TRAIN_ROLE); // the second row: Push
    click(spare);
    EXPECT_FALSE(ui().mentrixTrainingBoardWidget->isHidden());
    EXPECT_EQ(ui().MentrixActionTrainingName->text(), "TRAIN [PUSH]");

    spare->setRowAndRole(0, ROW_CLEAR_ROLE); // the first row: Lift
    prompts.answers = {QMessageBox::No};
    click(spare);
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_TRUE(prompts.boxes[0].text.contains("<b>Lift</b>"));
}

TEST_F(MentrixTrainer, ResetClearsTheTrainingDataOfTheRowsActionAfterAWarning) {
    engineHas(LIFT | PUSH, NEUTRAL | LIFT);
    ASSERT_EQ(shown(0), "Lift");
    prompts.answers = {QMessageBox::No};
    click(button(0, ROW_CLEAR_ROLE));
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(prompts.boxes[0].icon, QMessageBox::Warning);
    EXPECT_EQ(prompts.boxes[0].title, "Confirm clear training data");
    EXPECT_EQ(prompts.boxes[0].text, "Are you sure to remove all training data for <b>Lift</b>?");
    EXPECT_EQ(engineCalls("mentrixSetTrainingControl 0 4"), 0);

    prompts.answers = {QMessageBox::Yes};
    click(button(0, ROW_CLEAR_ROLE));
    EXPECT_EQ(engineCalls("mentrixSetTrainingAction 0 8"), 1);
    EXPECT_EQ(engineCalls("mentrixSetTrainingControl 0 4"), 1);
    api.mentrixTrainedActions = NEUTRAL;
    trainingEvent(ZE_MENTRIX_TRAINING_DATA_ERASED);
    EXPECT_EQ(rows().mid(0, 2), (QStringList{"Push", "Lift"}));

    prompts.answers = {QMessageBox::Yes};
    api.suiteCodes["mentrixSetTrainingControl"] = 0x302;
    click(ui().ResetMtxNeutralPushButton);
    EXPECT_EQ(prompts.boxes.back().text, "Are you sure to remove all training data for <b>Neutral</b>?");
    EXPECT_EQ(engineCalls("mentrixSetTrainingAction 0 1"), 1);
    EXPECT_EQ(overlay(), "Fail to clear training data. Algorithm is deactivated due to optimization");
}

TEST_F(MentrixTrainer, AKeyMapChoosesRowsByActionTypeAndFillsFourOfThem) {
    ZuvMappingModel* model = window->zuvKeyModel();
    const std::pair<int, const char*> mapped[] = {{ZuvAction::RotateCounterClockwise, "a"},
                                                  {ZuvAction::RotateForward, "b"},
                                                  {ZuvAction::Push, "c"},
                                                  {ZuvAction::Lift, "d"},
                                                  {ZuvAction::Drop, "e"}};
    for (const auto& [type, keys] : mapped) {
        ZuvMapping mapping("m");
        mapping.keys = keys;
        mapping.addCondition(ZuvStateCondition(type));
        model->addMapping(mapping);
    }
    engineHas(PUSH, 0);
    trainer().loadMappingModel(model);
    // The two rotations are found although ZuvKey names them differently.
    EXPECT_EQ(api.mentrixActiveActions, PUSH | LIFT | MTX_ROTATE_COUNTER_CLOCKWISE | MTX_ROTATE_FORWARDS);
    EXPECT_EQ(rows(), (QStringList{"Push", "Lift", "Rotate Anti-clockwise", "Rotate Forwards"}));
    QStringList keys;
    for (int row = 0; row < 4; ++row)
        keys << keysOf(row)->text();
    EXPECT_EQ(keys, (QStringList{"c", "d", "a", "b"}));

    model->clear(); // the window's model tells the tab
    for (int row = 0; row < 4; ++row)
        EXPECT_TRUE(keysOf(row)->text().isEmpty()) << row;
}

namespace {

// How the wait box over headset 0's accepted training ends while headset 1
// is selected.
enum class WaitEnd { Completed, HeadsetLeaves, EngineFails, LimitPasses };

struct WaitCase {
    // Headset 1 arrives under the question and is selected in its turn,
    // once the question is answered (else it arrives after the Yes).
    bool otherArrivesUnderQuestion;
    WaitEnd end;
};

std::ostream& operator<<(std::ostream& out, const WaitCase& c) {
    static const char* const ENDS[] = {"completed", "headset leaves", "engine fails", "limit passes"};
    return out << (c.otherArrivesUnderQuestion ? "other arrives under the question, "
                                               : "other selected after yes, ")
               << ENDS[static_cast<int>(c.end)];
}

class MentrixWaitBox : public MentrixTrainer, public ::testing::WithParamInterface<WaitCase> {
protected:
    MentrixWaitDialog* box() { return trainer().waitingDialog(); }
    // The boxes that told of a wait that reached its limit.
    std::vector<ZuvTest::RecordingPrompts::Box> limitBoxes() const {
        std::vector<ZuvTest::RecordingPrompts::Box> told;
        for (const auto& shown : prompts.boxes)
            if (shown.title == MentrixSuiteBase::WAIT_LIMIT_TITLE)
                told.push_back(shown);
        return told;
    }
};

} // namespace

TEST_P(MentrixWaitBox, BelongsToTheHeadsetWhoseTrainingItWaitsForWhicheverIsSelected) {
    const WaitCase c = GetParam();
    engineHas(PUSH, NEUTRAL);
    showTab();
    startTraining(0);
    const size_t prompted = userDialogs.met().size();
    if (c.otherArrivesUnderQuestion) {
        // Headset 1 arrives under the question and waits for its turn.
        prompts.whileUp = [this](const ZuvTest::RecordingPrompts::Box&) {
            api.pushUserAdded(1);
            pump();
            EXPECT_EQ(window->selectedHeadset(), 0);
        };
    }
    prompts.answers = {QMessageBox::Yes};
    trainingEvent(ZE_MENTRIX_TRAINING_SUCCEEDED);
    prompts.whileUp = nullptr;
    ASSERT_EQ(engineCalls("mentrixSetTrainingControl 0 2"), 1) << "the answer went to headset 0";
    if (c.otherArrivesUnderQuestion) {
        // Its turn comes after the Yes, with the wait box up.
        secondHeadsetAskedFor(prompted);
    } else {
        ASSERT_EQ(window->selectedHeadset(), 0);
        ASSERT_TRUE(box()->isVisible());
        secondHeadsetArrives(); // its refresh of the tab leaves the box up
    }
    ASSERT_EQ(window->selectedHeadset(), 1);
    ASSERT_TRUE(box()->isVisible());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box(), 20000));
    if (c.otherArrivesUnderQuestion && c.end == WaitEnd::LimitPasses) {
        EXPECT_TRUE(keepScreenshot("mentrix_wait_box_two_headsets"));
    }

    // The selected headset's own end of training is not headset 0's.
    bridge().addPendingMentrixEvents(1, 1);
    api.pushMentrix(1, ZE_MENTRIX_TRAINING_COMPLETED);
    pump();
    ASSERT_TRUE(box()->isVisible());
    ASSERT_TRUE(trainer().waitsFor(0));

    switch (c.end) {
    case WaitEnd::Completed:
        api.pushMentrix(0, ZE_MENTRIX_TRAINING_COMPLETED);
        pump();
        break;
    case WaitEnd::HeadsetLeaves:
        api.pushUserRemoved(0);
        pump();
        break;
    case WaitEnd::EngineFails:
        api.pushError("the engine went");
        pump();
        break;
    case WaitEnd::LimitPasses:
        clock.advanceMs(MentrixSuiteBase::WAIT_LIMIT_MS - 1);
        ZuvTest::runEventsFor(4 * MentrixSuiteBase::WAIT_CHECK_MS);
        EXPECT_TRUE(box()->isVisible()) << "not before its limit";
        prompts.showTold = c.otherArrivesUnderQuestion;
        clock.advanceMs(1);
        ASSERT_TRUE(ZuvTest::runEventsUntil([&] { return !box()->isVisible(); }, 20000));
        break;
    }
    EXPECT_FALSE(box()->isVisible());
    EXPECT_FALSE(trainer().waitsFor(0));
    if (c.end == WaitEnd::Completed || c.end == WaitEnd::LimitPasses) {
        EXPECT_EQ(window->selectedHeadset(), 1) << "ended while the other headset stays selected";
    }

    if (c.end != WaitEnd::LimitPasses) {
        // Ended: the limit has nothing left to tell.
        clock.advanceMs(2 * MentrixSuiteBase::WAIT_LIMIT_MS);
        ZuvTest::runEventsFor(4 * MentrixSuiteBase::WAIT_CHECK_MS);
        EXPECT_TRUE(limitBoxes().empty());
        return;
    }
    const auto told = limitBoxes();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].icon, QMessageBox::Warning);
    EXPECT_TRUE(told[0].text.contains("did not finish updating the Mentrix profile of headset 0 within "
                                      "30 seconds, so the accepted training may not have been saved"))
        << qPrintable(told[0].text);
    if (prompts.showTold) {
        // Told without a modal loop: the window and this test go on while
        // it is up, and it stays over its window for as long.
        QMessageBox* message = nullptr;
        ASSERT_TRUE(ZuvTest::runEventsUntil([&] {
            for (auto* shown : window->findChildren<QMessageBox*>())
                if (shown->isVisible() && shown->windowTitle() == MentrixSuiteBase::WAIT_LIMIT_TITLE)
                    message = shown;
            return message && message->windowHandle() && message->windowHandle()->isExposed();
        }));
        EXPECT_EQ(message->parentWidget(), window.get());
        EXPECT_TRUE(keepScreenshot("mentrix_wait_limit_message"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    BothOrders, MentrixWaitBox,
    ::testing::Values(WaitCase{false, WaitEnd::Completed}, WaitCase{true, WaitEnd::Completed},
                      WaitCase{false, WaitEnd::HeadsetLeaves}, WaitCase{true, WaitEnd::HeadsetLeaves},
                      WaitCase{false, WaitEnd::EngineFails}, WaitCase{true, WaitEnd::EngineFails},
                      WaitCase{false, WaitEnd::LimitPasses}, WaitCase{true, WaitEnd::LimitPasses}));

// The message of a wait that reached its limit while another headset's user
// prompt is up is not shown under the prompt: it comes once the prompt is
// answered.
TEST_F(MentrixWaitBox, ItsLimitMessageWaitsForAPromptThatIsUp) {
    engineHas(PUSH, NEUTRAL);
    showTab();
    startTraining(0);
    prompts.answers = {QMessageBox::Yes};
    trainingEvent(ZE_MENTRIX_TRAINING_SUCCEEDED);
    ASSERT_TRUE(box()->isVisible());
    std::size_t toldUnderThePrompt = 99;
    userDialogs.then([&](QDialog* prompt) {
        clock.advanceMs(MentrixSuiteBase::WAIT_LIMIT_MS);
        EXPECT_TRUE(ZuvTest::runEventsUntil([&] { return !box()->isVisible(); }, 20000));
        toldUnderThePrompt = limitBoxes().size();
        prompt->reject();
    });
    secondHeadsetArrives();
    EXPECT_TRUE(ZuvTest::runEventsUntil([&] { return limitBoxes().size() == 1; }, 20000));
    EXPECT_EQ(toldUnderThePrompt, 0u);
}
