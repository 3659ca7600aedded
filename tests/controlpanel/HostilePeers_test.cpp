// The main window against remote engines that misbehave, played by a test
// server that speaks the remote-event protocol: one that falls silent (a
// suspended simulator, a host behind a partition), one whose host never
// answers the connection, one that floods the panel with events. Each time
// the window goes on working and ends up showing what happened.

#include "api/ZuvEngineProxy.h"
#include "controlpanel/ZuvionControlPanel.h"
#include "controlpanel/bridge/ZeEngineApi.h"
#include "engine/remote/RemoteZuvEventServer.h"
#include "foundation/MillisecondClock.h"
#include "model/RequestEvent.h"
#include "model/ZuvEngineEvent.h"
#include "platform/RecordingKeyInjector.h"
#include "platform/ScriptedAppPaths.h"
#include "support/DeafListener.h"
#include "support/EventLoop.h"
#include "support/RecordingPrompts.h"
#include "support/SharedGuiApplication.h"
#include "support/StateRecords.h"
#include "support/TempDir.h"
#include "support/UserDialogs.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

using namespace Zuvion;

namespace {

// A remote engine that answers every request at once (the empty profile
// with its reply), until the test suspends it: then its thread stops, as a
// process under SIGSTOP does, until the test lets it go on.
class RemoteEngine {
public:
    RemoteEngine() {
        server.setClientAcceptedCallback([this] { accepted = true; });
        server.setEventReceivedCallback([this](ZuvEvent* event) {
            const std::unique_ptr<RequestEvent> request(static_cast<RequestEvent*>(event));
            std::unique_lock<std::mutex> lock(m_mutex);
            m_resumed.wait_for(lock, std::chrono::seconds(30), [this] { return !m_suspended; });
            lock.unlock();
            ReplyEvent reply(request->getType(), ZE_SUCCESS);
            if (request->getType() == GET_USER_PROFILE)
                reply.setText("remote-empty-profile");
            server.send(&reply);
        });
        server.start();
    }
    ~RemoteEngine() { resume(); }
    void suspend() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_suspended = true;
    }
    void resume() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_suspended = false;
        m_resumed.notify_all();
    }
    void send(const ZuvEvent& event) { server.send(&event); }

    std::atomic<bool> accepted{false};

private:
    std::mutex m_mutex;
    std::condition_variable m_resumed;
    bool m_suspended = false; // guarded by m_mutex

public:
    // Last, so that its thread has ended before the rest goes.
    RemoteZuvEventServer server{0};
};

class HostilePeersTest : public ::testing::Test {
protected:
    void SetUp() override {
        paths.common = data.path().string();
        keys = std::make_unique<RecordingKeyInjector>();
        window = std::make_unique<ZuvionControlPanel>(ControlPanelServices{
            api, prompts, files, processClock(), paths, nullptr, std::nullopt, keys.get(), keys.get()});
        window->show();
        // A heartbeat: it only beats while the window's event loop runs.
        QObject::connect(&heartbeat, &QTimer::timeout, [this] {
            ++beats;
            longestPauseMs = std::max(longestPauseMs, sinceBeat.restart());
        });
        sinceBeat.start();
        heartbeat.start(HEARTBEAT_MS);
    }
    void TearDown() override {
        window->close();
        window.reset();
    }
    QString engineStatus() { return window->form().ZuvEngineStatusDisplay_label->text(); }
    // The up time shown, to the label's six digits.
    float upTime() { return window->form().ZuvEngineUpTimeDisplay_label->text().toFloat(); }
    static float shown(const ZuvState& state) {
        return QStringLiteral("%1").arg(static_cast<double>(ZS_GetTimeFromStart(&state))).toFloat();
    }

    // Connects the window to the remote engine, whose headset 0 comes and
    // sends a good state.
    void connectWithHeadset(RemoteEngine& remote) {
        window->zuvEngineDisconnect();
        window->zuvComposerConnect("127.0.0.1", remote.server.port());
        ASSERT_EQ(engineStatus(), "ZuvComposer connected");
        ASSERT_TRUE(ZuvTest::runEventsUntil([&] { return remote.accepted.load(); }));
        ZuvEngineEvent added;
        added.setUserAdded(0);
        remote.send(added);
        ASSERT_TRUE(ZuvTest::runEventsUntil([&] { return window->selectedHeadset() == 0; }));
        const ZuvState good = ZuvTest::stateWith(3.0f, ZE_SIGNAL_GOOD);
        ZuvEngineEvent state;
        state.setStateUpdated(0, &good);
        remote.send(state);
        ASSERT_TRUE(ZuvTest::runEventsUntil([&] { return upTime() == shown(good); }));
    }

    static constexpr int HEARTBEAT_MS = 50;

    QApplication& app = ZuvTest::sharedGuiApplication();
    ZuvTest::TempDir data;
    // No zdk.cfg here: the local engine that the window starts on has no
    // headset of its own.
    ZuvTest::ScopedWorkingDir cwd{data.path()};
    ScriptedAppPaths paths;
    ZeEngineApi api;
    ZuvTest::RecordingPrompts prompts;
    ZuvTest::ScriptedFileChooser files;
    ZuvTest::UserDialogs userDialogs;
    std::unique_ptr<RecordingKeyInjector> keys;
    std::unique_ptr<ZuvionControlPanel> window;
    QTimer heartbeat;
    int beats = 0;
    QElapsedTimer sinceBeat;
    qint64 longestPauseMs = 0; // between two beats
};

} // namespace

// A remote engine that falls silent holds the window nowhere: the pump's
// gyroscope polls do not wait for it, and once a poll has gone unanswered
// for the reply limit the connection counts as lost and the window shows
// "Disconnected". The heartbeat beats all the while.
TEST_F(HostilePeersTest, ARemoteEngineThatFallsSilentEndsInDisconnectedWhileTheWindowRuns) {
    RemoteEngine remote;
    connectWithHeadset(remote);
    remote.suspend();
    longestPauseMs = 0;
    ASSERT_TRUE(ZuvTest::runEventsUntil([&] { return engineStatus() == "Disconnected"; }));
    // The silence lasts the reply limit at least; a poll that waited for the
    // remote engine would stop the heartbeat for that long.
    EXPECT_LT(longestPauseMs, ZuvEngineProxy::REPLY_TIMEOUT_MS / 2)
        << "the window stood still while the remote engine was silent";
    EXPECT_FALSE(window->isZuvComposerConnected());
    EXPECT_EQ(window->form().headsetSelect_ComboBox->count(), 0);
    EXPECT_FALSE(api.hasEngineInstance());
}

// A host that never answers the connection attempt is given up at the
// connect limit, and the window says so.
TEST_F(HostilePeersTest, AHostThatNeverAnswersTheConnectionIsReported) {
    const ZuvTest::DeafListener deaf;
    window->zuvEngineDisconnect();
    window->zuvComposerConnect("127.0.0.1", deaf.port());
    EXPECT_EQ(engineStatus(), "Cannot connect to ZuvComposer");
    EXPECT_FALSE(window->isZuvComposerConnected());
    beats = 0;
    EXPECT_TRUE(ZuvTest::runEventsUntil([&] { return beats >= 3; }));
}

// A remote engine that floods the panel with states: the pump shows the
// newest, the window goes on, and the panel keeps one state per user
// waiting. One that floods other events as well is given up.
TEST_F(HostilePeersTest, ARemoteEngineThatFloodsEventsIsBoundedAndFinallyGivenUp) {
    RemoteEngine remote;
    connectWithHeadset(remote);
    beats = 0;
    constexpr int FLOOD = 100000;
    std::thread flood([&] {
        ZuvEngineEvent state;
        for (int i = 1; i <= FLOOD; ++i) {
            const ZuvState record = ZuvTest::stateWith(float(i), ZE_SIGNAL_GOOD);
            state.setStateUpdated(0, &record);
            remote.send(state);
        }
    });
    const ZuvState last = ZuvTest::stateWith(float(FLOOD), ZE_SIGNAL_GOOD);
    ASSERT_TRUE(ZuvTest::runEventsUntil([&] { return upTime() == shown(last); }, 60000));
    flood.join();
    EXPECT_GE(beats, 3);
    EXPECT_EQ(engineStatus(), "ZuvComposer connected");

    ZuvEngineEvent changed;
    changed.setInternalStateChanged(0);
    for (std::size_t i = 0; i < 10 * ZuvEngineProxy::MAX_QUEUED_EVENTS; ++i)
        remote.send(changed);
    ASSERT_TRUE(ZuvTest::runEventsUntil([&] { return engineStatus() == "Disconnected"; }));
}

// The simulator's headset arrives while no user is saved: the ADD USER
// prompt comes up and nobody answers it. The window goes on behind it, so
// that what the simulator sends shows at once (a good signal, the up time),
// and when the simulator goes the prompt goes with it.
TEST_F(HostilePeersTest, TheWindowFollowsTheRemoteHeadsetUnderTheUserPromptAndThePromptGoesWithTheRemote) {
    RemoteEngine remote;
    window->zuvEngineDisconnect();
    window->zuvComposerConnect("127.0.0.1", remote.server.port());
    ASSERT_TRUE(ZuvTest::runEventsUntil([&] { return remote.accepted.load(); }));

    bool promptCame = false;
    userDialogs.then([&](QDialog*) { promptCame = true; }); // left up
    enum Step { PROMPT, STATES, GONE, DONE, STUCK } step = PROMPT;
    const ZuvState last = ZuvTest::stateWith(5.0f, ZE_SIGNAL_GOOD);
    QString statusUnderPrompt;
    float upTimeUnderPrompt = 0;
    QElapsedTimer spent;
    spent.start();
    // The script runs on a timer of its own: the prompt runs its own event loop.
    QTimer script;
    QObject::connect(&script, &QTimer::timeout, [&] {
        QDialog* prompt = window->addUserWindow();
        if (step == PROMPT && promptCame && prompt->isVisible()) {
            ZuvEngineEvent state;
            for (int second = 1; second <= 5; ++second) {
                const ZuvState record = ZuvTest::stateWith(float(second), ZE_SIGNAL_GOOD);
                state.setStateUpdated(0, &record);
                remote.send(state);
            }
            step = STATES;
        } else if (step == STATES && upTime() == shown(last)) {
            statusUnderPrompt = engineStatus();
            upTimeUnderPrompt = upTime();
            remote.server.dropClient(remote.server.currentClient());
            step = GONE;
        } else if (step == GONE && !prompt->isVisible()) {
            step = DONE;
        }
        // A window whose pump stops under the prompt never gets on by itself.
        if (step != DONE && step != STUCK && spent.elapsed() > 20000) {
            prompt->reject();
            step = STUCK;
        }
    });
    script.start(10);
    ZuvEngineEvent added;
    added.setUserAdded(0);
    remote.send(added);
    ASSERT_TRUE(ZuvTest::runEventsUntil([&] { return step == DONE || step == STUCK; }, 30000));
    script.stop();
    EXPECT_EQ(step, DONE);
    EXPECT_EQ(statusUnderPrompt, "ZuvComposer connected");
    EXPECT_EQ(upTimeUnderPrompt, shown(last));
    EXPECT_TRUE(ZuvTest::runEventsUntil([&] { return engineStatus() == "Disconnected"; }));
    EXPECT_FALSE(window->addUserWindow()->isVisible());
}
