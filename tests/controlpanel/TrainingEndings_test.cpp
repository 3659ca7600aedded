// Every way a training of the Mentrix or the Facior tab can end gives the
// user the tab back: answered and replied to, answered while another
// headset was being selected, its question withdrawn because its headset
// left or its engine failed, its headset or engine gone while the engine
// folded an accepted training in, the wait for that over its limit, or the
// user switching engines while it ran. After each ending the tab is idle for
// the headset selected then, and the next training starts, is asked, and its
// answer reaches its own headset. Real boxes with two headsets, driven
// through the window's widgets and menus as the user does.

#include "PanelFixture.h"

#include "controlpanel/Prompts.h"
#include "controlpanel/suites/facior/FaciorSuiteWidget.h"
#include "controlpanel/suites/mentrix/MentrixSuiteWidgetNew.h"
#include "controlpanel/suites/mentrix/MentrixWaitDialog.h"
#include "support/Screenshots.h"

#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>

using namespace Zuvion;

namespace {

enum class SuiteKind { Mentrix, Facior };

enum class Ending {
    // The controls: the question answered and the engine's reply.
    YesThenCompleted,
    NoThenRejected,
    // No answered while another headset arrives, which is selected before
    // the engine's reply comes.
    NoThenAnotherSelected,
    // The question withdrawn.
    HeadsetLeavesUnderQuestion,
    EngineFailsUnderQuestion,
    // Yes answered, then no reply.
    YesThenHeadsetLeaves,
    YesThenEngineFails,
    YesThenWaitLimit, // Mentrix only: its wait box has a limit
    // The user switches to the built-in engine while the training runs.
    EngineSwitchedWhileTraining,
};

struct Case {
    SuiteKind suite;
    Ending ending;
};

std::ostream& operator<<(std::ostream& out, const Case& c) {
    static const char* const ENDINGS[] = {"yes, then completed",
                                          "no, then rejected",
                                          "no, then another headset selected before the reply",
                                          "its headset leaves under the question",
                                          "the engine fails under the question",
                                          "yes, then its headset leaves",
                                          "yes, then the engine fails",
                                          "yes, then the wait reaches its limit",
                                          "the built-in engine chosen while it runs"};
    return out << (c.suite == SuiteKind::Mentrix ? "mentrix: " : "facior: ")
               << ENDINGS[static_cast<int>(c.ending)];
}

constexpr int TRAINED = 1; // the selected headset of the two, which trains
constexpr int OTHER = 0;

class TrainingEndings : public ZuvTest::PanelFixture, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        shownPrompts = &boxes;
        open();
        api.mentrixTrainingTime = 8000;
        api.faciorTrainingTime = 8000;
        showActive();
        // Headsets 0 and 1, each on a temporary user; 1, come last, is selected.
        for (int user : {OTHER, TRAINED})
            headsetArrives(user);
        ASSERT_EQ(window->selectedHeadset(), TRAINED);
    }
    void TearDown() override {
        // A box of a failed step must not outlive its window.
        closeQuestion();
        PanelFixture::TearDown();
    }

    bool mentrix() const { return GetParam().suite == SuiteKind::Mentrix; }
    MentrixSuiteWidgetNew& trainer() { return *window->mentrixSuiteNew(); }
    FaciorSuiteWidget& facior() { return *window->faciorSuite(); }

    // A headset arrives, its user prompt is cancelled (a temporary user),
    // and a good signal brings the suite tabs.
    void headsetArrives(int user) {
        const size_t prompted = userDialogs.met().size();
        api.pushUserAdded(static_cast<unsigned>(user));
        ASSERT_TRUE(ZuvTest::runEventsUntil(
            [&] { return window->selectedHeadset() == user && userDialogs.met().size() > prompted; }));
        sendState(static_cast<unsigned>(user), ZuvTest::stateWith(1.0f, ZE_SIGNAL_GOOD));
        ASSERT_TRUE(ui().algorithmTabWidget->isTabEnabled(ZuvionControlPanel::MENTRIX_PAGE));
    }

    // The suite's events and engine calls.
    void engineSays(int user, int mentrixEvent, int faciorEvent) {
        if (mentrix())
            api.pushMentrix(static_cast<unsigned>(user), mentrixEvent);
        else
            api.pushFacior(static_cast<unsigned>(user), faciorEvent);
    }
    void started(int user) { engineSays(user, ZE_MENTRIX_TRAINING_STARTED, ZE_FACIOR_TRAINING_STARTED); }
    void succeeded(int user) {
        engineSays(user, ZE_MENTRIX_TRAINING_SUCCEEDED, ZE_FACIOR_TRAINING_SUCCEEDED);
    }
    void completed(int user) {
        engineSays(user, ZE_MENTRIX_TRAINING_COMPLETED, ZE_FACIOR_TRAINING_COMPLETED);
    }
    void rejected(int user) { engineSays(user, ZE_MENTRIX_TRAINING_REJECTED, ZE_FACIOR_TRAINING_REJECTED); }
    std::string control(int user, int code) const {
        return std::string(mentrix() ? "mentrixSetTrainingControl " : "faciorSetTrainingControl ") +
               std::to_string(user) + " " + std::to_string(code);
    }
    bool called(const std::string& call) const {
        return std::find(api.suiteCalls.begin(), api.suiteCalls.end(), call) != api.suiteCalls.end();
    }

    // The suite's tab as the user opens it.
    void showSuite() {
        ui().algorithmTabWidget->setCurrentIndex(mentrix() ? ZuvionControlPanel::MENTRIX_PAGE
                                                           : ZuvionControlPanel::FACIOR_PAGE);
        if (!mentrix())
            ui().facior_trianingTab->setCurrentIndex(1);
    }
    // Its idle page: the training controls usable (once the page is), no
    // progress, no board, no wait.
    bool idle() {
        if (mentrix()) {
            const auto usable = [this](QWidget* widget) { return widget->isEnabledTo(ui().mentrixSuiteTab); };
            return !trainer().isInTraining() && trainer().trainingHeadsetId() == -1 &&
                   ui().mentrixTrainingBoardWidget->isHidden() && usable(ui().TrainMtxNeutralPushButton) &&
                   usable(ui().mentrixGoTrainingButton) && ui().mentrixGoTrainingButton->text() == "GO" &&
                   ui().mentrixTrainingProgressBarNew->value() == 0 &&
                   ui().mentrixTrainingProgressBarNew->isHidden() &&
                   ui().mentrixTrainingLabel->text().isEmpty() && !trainer().waitingDialog()->isVisible();
        }
        const auto usable = [this](QWidget* widget) { return widget->isEnabledTo(ui().faciorTab); };
        return !facior().isTrainingActive() && facior().trainingHeadsetId() == -1 &&
               usable(ui().faciorTrainingSelect_comboBox) && usable(ui().faciorStartTrainingButton) &&
               usable(ui().signatureControl_groupBox) && ui().faciorTrainingProgressBar->isHidden() &&
               ui().faciorTrainingProgressBar->value() == 0 && ui().faciorAbortTrainingButton->isHidden() &&
               ui().facior_trianingTab->isTabEnabled(0);
    }
    // The user trains the selected headset: the training starts and runs.
    void startTraining() {
        showSuite();
        ASSERT_TRUE(idle());
        const int user = window->selectedHeadset();
        api.suiteCalls.clear();
        if (mentrix()) {
            QTest::mouseClick(ui().TrainMtxNeutralPushButton, Qt::LeftButton);
            ASSERT_TRUE(ui().mentrixTrainingBoardWidget->isVisible());
            QTest::mouseClick(ui().mentrixGoTrainingButton, Qt::LeftButton);
        } else {
            QTest::mouseClick(ui().faciorStartTrainingButton, Qt::LeftButton);
        }
        ASSERT_TRUE(called(control(user, 1))) << "the training started for headset " << user;
        started(user);
        pump();
        ASSERT_FALSE(idle());
    }

    static QMessageBox* openQuestion() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        return box && box->isVisible() && box->windowTitle() == "Training Completed" ? box : nullptr;
    }
    void closeQuestion() {
        if (QMessageBox* box = openQuestion())
            box->reject();
    }
    // The engine's success of `user`'s training: `whileUp` runs on its
    // question once it is up, from inside the question's own loop, and
    // the question must be gone after it.
    void succeedsAndIsAsked(int user, const std::function<void(QMessageBox*)>& whileUp) {
        bool asked = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (QMessageBox* box = openQuestion()) {
                poll.stop();
                asked = true;
                whileUp(box);
            }
        });
        poll.start(10);
        succeeded(user);
        ASSERT_TRUE(ZuvTest::runEventsUntil([&] { return asked && !openQuestion(); }, 30000));
    }
    static void click(QMessageBox* box, QMessageBox::StandardButton button) {
        QTest::mouseClick(box->button(button), Qt::LeftButton);
    }

    // Once the engine went: the user picks the built-in engine again and a
    // headset arrives.
    void backOnTheBuiltInEngine() {
        choose(ui().applicationMenu, ui().actionConnectToZuvEngine);
        ASSERT_TRUE(ZuvTest::runEventsUntil([&] { return bridge().isConnected(); }));
        headsetArrives(OTHER);
    }

    // The next training of the selected headset starts, is asked, and its
    // Yes reaches that headset; the engine's completion ends it.
    void nextTrainingIsAskedAndAnswered() {
        const int user = window->selectedHeadset();
        // A headset that arrived meanwhile brings the suite tabs with its
        // first good state.
        sendState(static_cast<unsigned>(user), ZuvTest::stateWith(2.0f, ZE_SIGNAL_GOOD));
        startTraining();
        if (HasFatalFailure())
            return;
        succeedsAndIsAsked(user, [](QMessageBox* box) { click(box, QMessageBox::Yes); });
        if (HasFatalFailure())
            return;
        EXPECT_TRUE(called(control(user, 2))) << "the answer went to headset " << user;
        completed(user);
        EXPECT_TRUE(ZuvTest::runEventsUntil([&] { return idle(); }));
    }

    MessageBoxPrompts boxes;
};

} // namespace

TEST_P(TrainingEndings, LeaveTheTabIdleForTheNextTraining) {
    const Ending ending = GetParam().ending;
    startTraining();
    if (HasFatalFailure())
        return;
    // The headset selected once the training ended; -1: none is listed.
    int selectedAfter = TRAINED;
    const auto yes = [](QMessageBox* box) { click(box, QMessageBox::Yes); };
    switch (ending) {
    case Ending::YesThenCompleted:
        succeedsAndIsAsked(TRAINED, yes);
        ASSERT_TRUE(called(control(TRAINED, 2)));
        EXPECT_FALSE(idle()) << "the engine's reply ends it";
        completed(TRAINED);
        break;
    case Ending::NoThenRejected:
        succeedsAndIsAsked(TRAINED, [](QMessageBox* box) { click(box, QMessageBox::No); });
        ASSERT_TRUE(called(control(TRAINED, 3)));
        EXPECT_FALSE(idle()) << "the engine's reply ends it";
        rejected(TRAINED);
        break;
    case Ending::NoThenAnotherSelected: {
        const size_t prompted = userDialogs.met().size();
        succeedsAndIsAsked(TRAINED, [this](QMessageBox* box) {
            // Headset 2 arrives under the question and waits for its turn.
            api.pushUserAdded(2);
            EXPECT_TRUE(QTest::qWaitFor([&] { return ui().headsetSelect_ComboBox->count() == 3; }, 20000));
            click(box, QMessageBox::No);
        });
        ASSERT_TRUE(called(control(TRAINED, 3)));
        ASSERT_TRUE(ZuvTest::runEventsUntil(
            [&] { return window->selectedHeadset() == 2 && userDialogs.met().size() > prompted; }));
        EXPECT_FALSE(idle()) << "the engine's reply ends it";
        rejected(TRAINED); // for a headset no longer selected
        selectedAfter = 2;
        break;
    }
    case Ending::HeadsetLeavesUnderQuestion:
        succeedsAndIsAsked(TRAINED, [this](QMessageBox*) { api.pushUserRemoved(TRAINED); });
        selectedAfter = OTHER;
        break;
    case Ending::EngineFailsUnderQuestion:
        succeedsAndIsAsked(TRAINED, [this](QMessageBox*) { api.pushError("the engine went"); });
        selectedAfter = -1;
        break;
    case Ending::YesThenHeadsetLeaves:
        succeedsAndIsAsked(TRAINED, yes);
        ASSERT_TRUE(called(control(TRAINED, 2)));
        api.pushUserRemoved(TRAINED);
        selectedAfter = OTHER;
        break;
    case Ending::YesThenEngineFails:
        succeedsAndIsAsked(TRAINED, yes);
        ASSERT_TRUE(called(control(TRAINED, 2)));
        api.pushError("the engine went");
        selectedAfter = -1;
        break;
    case Ending::YesThenWaitLimit: {
        succeedsAndIsAsked(TRAINED, yes);
        ASSERT_TRUE(trainer().waitingDialog()->isVisible());
        clock.advanceMs(MentrixSuiteBase::WAIT_LIMIT_MS);
        // The user reads why and closes the message.
        QMessageBox* told = nullptr;
        ASSERT_TRUE(ZuvTest::runEventsUntil([&] {
            for (auto* shown : window->findChildren<QMessageBox*>())
                if (shown->isVisible() && shown->windowTitle() == MentrixSuiteBase::WAIT_LIMIT_TITLE)
                    told = shown;
            return told != nullptr;
        }));
        EXPECT_TRUE(idle()) << "the message tells the user to train again";
        QTest::mouseClick(told->button(QMessageBox::Ok), Qt::LeftButton);
        break;
    }
    case Ending::EngineSwitchedWhileTraining:
        choose(ui().applicationMenu, ui().actionConnectToZuvEngine);
        selectedAfter = -1;
        break;
    }
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(ZuvTest::runEventsUntil([&] { return idle(); })) << "the tab left the training";
    if (selectedAfter == -1) {
        EXPECT_EQ(ui().headsetSelect_ComboBox->count(), 0);
    } else {
        EXPECT_EQ(window->selectedHeadset(), selectedAfter);
    }
    // The headset and user choice is back wherever there is one to make.
    EXPECT_EQ(ui().userControl_groupBox->isEnabled(), selectedAfter != -1);
    if (ending == Ending::HeadsetLeavesUnderQuestion) {
        // What lay under the question is painted again first.
        window->repaint();
        ZuvTest::runEventsFor(200);
        EXPECT_TRUE(keepScreenshot(
            QStringLiteral("%1_idle_after_withdrawn_question").arg(mentrix() ? "mentrix" : "facior")));
        if (!mentrix()) {
            // The window keeps the Facior training page out of sight; its
            // own picture.
            const QImage page = ZuvTest::saveScreenshot(ui().facior_trianingTab->grab().toImage(),
                                                        "facior_training_page_after_withdrawn_question");
            EXPECT_GT(ZuvTest::distinctColours(page), 16);
        }
    }
    if (selectedAfter == -1) {
        backOnTheBuiltInEngine();
        if (HasFatalFailure())
            return;
    }
    nextTrainingIsAskedAndAnswered();
}

INSTANTIATE_TEST_SUITE_P(EachSuite, TrainingEndings,
                         ::testing::Values(Case{SuiteKind::Mentrix, Ending::YesThenCompleted},
                                           Case{SuiteKind::Mentrix, Ending::NoThenRejected},
                                           Case{SuiteKind::Mentrix, Ending::NoThenAnotherSelected},
                                           Case{SuiteKind::Mentrix, Ending::HeadsetLeavesUnderQuestion},
                                           Case{SuiteKind::Mentrix, Ending::EngineFailsUnderQuestion},
                                           Case{SuiteKind::Mentrix, Ending::YesThenHeadsetLeaves},
                                           Case{SuiteKind::Mentrix, Ending::YesThenEngineFails},
                                           Case{SuiteKind::Mentrix, Ending::YesThenWaitLimit},
                                           Case{SuiteKind::Mentrix, Ending::EngineSwitchedWhileTraining},
                                           Case{SuiteKind::Facior, Ending::YesThenCompleted},
                                           Case{SuiteKind::Facior, Ending::NoThenRejected},
                                           Case{SuiteKind::Facior, Ending::NoThenAnotherSelected},
                                           Case{SuiteKind::Facior, Ending::HeadsetLeavesUnderQuestion},
                                           Case{SuiteKind::Facior, Ending::EngineFailsUnderQuestion},
                                           Case{SuiteKind::Facior, Ending::YesThenHeadsetLeaves},
                                           Case{SuiteKind::Facior, Ending::YesThenEngineFails},
                                           Case{SuiteKind::Facior, Ending::EngineSwitchedWhileTraining}));
