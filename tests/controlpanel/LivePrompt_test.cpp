// The user prompt of an arriving headset over a live window: the prompt
// opens after the engine pump's tick, so that while it is up the pump goes
// on, the status display follows the headset and port 3008's client hears
// every state; and it closes when its headset leaves or the engine goes.

#include "PanelFixture.h"

#include "support/ClientInbox.h"

#include <QElapsedTimer>
#include <QLabel>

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
