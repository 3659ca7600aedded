// What the engine's events ask over a live window: the user prompt of an
// arriving headset and the training questions. Each opens after the engine
// pump's tick, so that while it is up the pump goes on, the status display
// follows the headset and port 3008's client hears every state; and each
// closes when its headset leaves or the engine goes.

#include "PanelFixture.h"

#include "controlpanel/Prompts.h"
#include "support/ClientInbox.h"
#include "support/ProfileFolder.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>

#include <algorithm>
#include <filesystem>

using namespace Zuvion;

namespace {

class LivePromptTest : public ZuvTest::PanelFixture {
protected:
    void SetUp() override {
        RemoteServerEndpoint endpoint;
        endpoint.port = 0;
        open(nullptr, endpoint);
        window->show();
        ASSERT_TRUE(bridge().connectEngine());
    }
};

} // namespace

TEST_F(LivePromptTest, TheWindowGoesOnWhileThePromptIsUpAndThePromptClosesWhenItsHeadsetOrEngineGoes) {
    const struct {
        const char* ending;
        std::function<void(ZuvTest::FakeEngineApi&)> end;
    } cases[] = {
        {"the headset leaves", [](ZuvTest::FakeEngineApi& api) { api.pushUserRemoved(0); }},
        {"the engine fails", [](ZuvTest::FakeEngineApi& api) { api.pushError("the engine went"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ending);
        if (!bridge().isConnected()) {
            ASSERT_TRUE(bridge().connectEngine());
        }
        ZuvTest::ClientInbox inbox;
        auto client = ZuvTest::newClientOf(inbox);
        ASSERT_TRUE(ZuvTest::connectWithRetry(client, inbox, bridge().remoteServerPort()));
        ASSERT_TRUE(ZuvTest::runEventsUntil([&] { return bridge().isRemoteClientConnected(); }));

        // Nobody answers the prompt: it stays up until the window closes it.
        bool promptCame = false;
        userDialogs.then([&](QDialog*) { promptCame = true; });
        enum Step { PROMPT, STATES, CLOSED, DONE, STUCK } step = PROMPT;
        const ZuvState last = ZuvTest::stateWith(5.0f, ZE_SIGNAL_GOOD);
        const QString lastShown = QStringLiteral("%1").arg(static_cast<double>(ZS_GetTimeFromStart(&last)));
        QString upTimeWhileUp;
        std::size_t statesWhileUp = 0;
        QElapsedTimer spent;
        spent.start();
        // The test's script runs on a timer of its own, since the prompt
        // runs an event loop of its own.
        QTimer script;
        QObject::connect(&script, &QTimer::timeout, [&] {
            QDialog* prompt = window->addUserWindow();
            switch (step) {
            case PROMPT:
                if (promptCame && prompt->isVisible()) {
                    for (int second = 1; second <= 5; ++second)
                        api.pushState(0, ZuvTest::stateWith(float(second), ZE_SIGNAL_GOOD));
                    step = STATES;
                }
                break;
            case STATES:
                if (ui().ZuvEngineUpTimeDisplay_label->text() == lastShown && inbox.states().size() >= 5) {
                    upTimeWhileUp = ui().ZuvEngineUpTimeDisplay_label->text();
                    statesWhileUp = inbox.states().size();
                    // The prompt over the window that goes on behind it.
                    keepScreenshot(QStringLiteral("user_prompt_over_a_live_window"));
                    c.end(api);
                    step = CLOSED;
                }
                break;
            case CLOSED:
                if (!prompt->isVisible())
                    step = DONE;
                break;
            default:
                break;
            }
            // A window whose pump stops under the prompt never gets here of
            // itself: the test closes the prompt and fails.
            if (step != DONE && spent.elapsed() > 20000) {
                prompt->reject();
                step = STUCK;
            }
        });
        script.start(10);
        api.pushUserAdded(0);
        ASSERT_TRUE(ZuvTest::runEventsUntil([&] { return step == DONE || step == STUCK; }, 30000));
        script.stop();
        EXPECT_EQ(step, DONE);
        EXPECT_EQ(upTimeWhileUp, lastShown) << "the status display followed the headset under the prompt";
        EXPECT_GE(statesWhileUp, 5u) << "the client heard every state while the prompt was up";
        EXPECT_FALSE(window->addUserWindow()->isVisible());
        EXPECT_EQ(ui().headsetSelect_ComboBox->count(), 0);
        client.reset();
        ZuvTest::runEventsFor(50);
    }
}

// A headset's departure can ask too: the headset left selected works on a
// profile no longer saved, and the select-user prompt asks for its user,
// again after the pump's tick.
TEST_F(LivePromptTest, TheSelectPromptADepartureRaisesLetsTheWindowGoOn) {
    ZuvTest::ProfileFolder profileFiles{data.path()};
    startOnBob(profileFiles);
    if (HasFatalFailure())
        return;
    api.pushUserAdded(1); // its prompt is cancelled: a temporary user
    pump();
    ASSERT_TRUE(ZuvTest::runEventsUntil([&] { return userDialogs.met().size() == 2; }, 20000));
    std::filesystem::remove(profileFiles.file("Bob"));

    const ZuvState last = ZuvTest::stateWith(9.0f, ZE_SIGNAL_GOOD);
    const QString lastShown = QString::number(static_cast<double>(ZS_GetTimeFromStart(&last)));
    QString upTimeWhileUp;
    bool asked = false;
    userDialogs.then([&](QDialog* prompt) {
        asked = prompt->objectName() == "selectUserDialog";
        for (int second = 5; second <= 9; ++second)
            api.pushState(0, ZuvTest::stateWith(float(second), ZE_SIGNAL_GOOD));
        // Under the prompt, as long as the window goes on.
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return ui().ZuvEngineUpTimeDisplay_label->text() == lastShown; }, 20000));
        upTimeWhileUp = ui().ZuvEngineUpTimeDisplay_label->text();
        prompt->reject();
    });
    api.pushUserRemoved(1);
    ASSERT_TRUE(ZuvTest::runEventsUntil([&] { return userDialogs.met().size() == 3; }, 20000));
    EXPECT_TRUE(asked);
    EXPECT_EQ(window->selectedHeadset(), 0);
    EXPECT_EQ(upTimeWhileUp, lastShown) << "the status display followed the headset under the prompt";
}

namespace {

// The window shows real boxes here: a question stays up until answered.
class LiveQuestionTest : public ZuvTest::PanelFixture {
protected:
    void SetUp() override {
        shownPrompts = &boxes;
        open();
        window->show();
    }

    // Headsets 0 and 1 with good signal, each on a temporary profile; 1,
    // come last, is selected.
    void twoHeadsets() {
        userDialogs.forget();
        for (unsigned user : {0u, 1u}) {
            api.pushUserAdded(user);
            pump();
            sendState(user, ZuvTest::stateWith(1.0f, ZE_SIGNAL_GOOD));
        }
        ASSERT_EQ(window->selectedHeadset(), 1);
        ASSERT_TRUE(ZuvTest::runEventsUntil([&] { return userDialogs.met().size() == 2; }, 20000));
    }
    // The engine calls that answer a training: accept (2) or reject (3).
    size_t trainingAnswers() const {
        return static_cast<size_t>(
            std::count_if(api.suiteCalls.begin(), api.suiteCalls.end(), [](const std::string& call) {
                const QString text = QString::fromStdString(call);
                return text.contains("SetTrainingControl") && (text.endsWith(" 2") || text.endsWith(" 3"));
            }));
    }
    bool called(const std::string& call) const {
        return std::find(api.suiteCalls.begin(), api.suiteCalls.end(), call) != api.suiteCalls.end();
    }
    static QMessageBox* openQuestion() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        return box && box->isVisible() && box->windowTitle() == "Training Completed" ? box : nullptr;
    }

    Zuvion::MessageBoxPrompts boxes;
};

} // namespace

TEST_F(LiveQuestionTest, UnderATrainingQuestionTheWindowGoesOnAndTheAnswerReachesItsHeadset) {
    // Each suite's training as the user runs it, for the selected headset 1,
    // up to the engine's success; and the engine call of its Yes.
    const struct {
        const char* suite;
        std::function<void()> train;
        const char* accepted;
    } questions[] = {
        {"mentrix",
         [this] {
             ui().algorithmTabWidget->setCurrentIndex(ZuvionControlPanel::MENTRIX_PAGE);
             QTest::mouseClick(ui().TrainMtxNeutralPushButton, Qt::LeftButton);
             QTest::mouseClick(ui().mentrixGoTrainingButton, Qt::LeftButton);
             api.pushMentrix(1, ZE_MENTRIX_TRAINING_STARTED);
             api.pushMentrix(1, ZE_MENTRIX_TRAINING_SUCCEEDED);
         },
         "mentrixSetTrainingControl 1 2"},
        {"facior",
         [this] {
             ui().algorithmTabWidget->setCurrentIndex(ZuvionControlPanel::FACIOR_PAGE);
             ui().facior_trianingTab->setCurrentIndex(1);
             QTest::mouseClick(ui().faciorStartTrainingButton, Qt::LeftButton);
             api.pushFacior(1, ZE_FACIOR_TRAINING_STARTED);
             api.pushFacior(1, ZE_FACIOR_TRAINING_SUCCEEDED);
         },
         "faciorSetTrainingControl 1 2"},
    };
    // How the question ends: answered Yes after another headset came, whose
    // user prompt waits behind the question, or left unanswered when its
    // headset or the engine goes.
    const struct {
        const char* ending;
        bool answered;
    } endings[] = {{"yes while another headset waits for its prompt", true},
                   {"its headset leaves", false},
                   {"the engine fails", false}};

    for (const auto& question : questions) {
        for (const auto& ending : endings) {
            SCOPED_TRACE(std::string(question.suite) + ", " + ending.ending);
            open();
            window->show();
            twoHeadsets();
            api.suiteCalls.clear();

            enum Step { QUESTION, STATES, END, CLOSED, DONE, STUCK } step = QUESTION;
            QPointer<QMessageBox> box;
            const ZuvState last = ZuvTest::stateWith(7.0f, ZE_SIGNAL_GOOD);
            const QString lastShown = QString::number(static_cast<double>(ZS_GetTimeFromStart(&last)));
            QString upTimeWhileUp;
            int ticksWithNewcomer = 0;
            QElapsedTimer spent;
            spent.start();
            // The question runs a loop of its own: the test's script runs on
            // a timer.
            QTimer script;
            QObject::connect(&script, &QTimer::timeout, [&] {
                switch (step) {
                case QUESTION:
                    if ((box = openQuestion())) {
                        for (int second = 3; second <= 7; ++second)
                            api.pushState(1, ZuvTest::stateWith(float(second), ZE_SIGNAL_GOOD));
                        step = STATES;
                    }
                    break;
                case STATES:
                    if (ui().ZuvEngineUpTimeDisplay_label->text() != lastShown)
                        break;
                    upTimeWhileUp = lastShown;
                    if (ending.answered) {
                        keepScreenshot(QStringLiteral("training_question_%1").arg(question.suite));
                        // The Mentrix board's lines on how to train are
                        // over: nothing of them lies under the question.
                        if (std::string(question.suite) == "mentrix") {
                            EXPECT_FALSE(ui().MentrixTrainingInform1->isVisible());
                        }
                    }
                    if (!ending.answered)
                        std::string(ending.ending) == "its headset leaves" ? api.pushUserRemoved(1)
                                                                           : api.pushError("the engine went");
                    else
                        api.pushUserAdded(2);
                    step = END;
                    break;
                case END:
                    if (!ending.answered) {
                        step = CLOSED;
                        break;
                    }
                    // The newcomer's user prompt does not open over the
                    // question: for a while after it came, the question is
                    // the one box up and the headset asked about stays
                    // selected.
                    if (ui().headsetSelect_ComboBox->count() < 3 || openQuestion() != box)
                        break;
                    EXPECT_EQ(userDialogs.met().size(), 2u);
                    EXPECT_EQ(window->selectedHeadset(), 1);
                    if (++ticksWithNewcomer < 20)
                        break;
                    QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
                    step = CLOSED;
                    break;
                case CLOSED:
                    if (!box || !box->isVisible())
                        step = DONE;
                    break;
                default:
                    break;
                }
                // A window that stops under the question never gets here of
                // itself: the test closes the question and fails.
                if (step != DONE && spent.elapsed() > 10000) {
                    if (box)
                        box->reject();
                    step = STUCK;
                }
            });
            script.start(10);
            question.train();
            ASSERT_TRUE(ZuvTest::runEventsUntil([&] { return step == DONE || step == STUCK; }, 20000));
            script.stop();
            EXPECT_EQ(step, DONE);
            EXPECT_EQ(upTimeWhileUp, lastShown)
                << "the status display followed the headset under the question";
            if (ending.answered) {
                EXPECT_TRUE(called(question.accepted)) << "the answer went to the headset asked about";
                EXPECT_EQ(trainingAnswers(), 1u);
                // Then the newcomer's turn.
                EXPECT_TRUE(ZuvTest::runEventsUntil(
                    [&] { return userDialogs.met().size() == 3 && window->selectedHeadset() == 2; }, 20000));
            } else {
                EXPECT_EQ(trainingAnswers(), 0u) << "a question that no longer applies answers nothing";
            }
        }
    }
}
