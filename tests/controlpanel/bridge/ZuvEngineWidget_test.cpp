// The engine bridge against a scripted engine: connecting and disconnecting
// locally and remotely, one event per pump tick, the per-user pending
// markers that keep GUI-started and client-started training apart, the
// per-part change checks, and a slot that re-enters the pump.

#include "controlpanel/bridge/ZuvEngineWidget.h"
#include "platform/ScriptedAppPaths.h"
#include "support/CoreApplication.h"
#include "support/DebugLines.h"
#include "support/Emissions.h"
#include "support/EventLoop.h"
#include "support/FakeEngineApi.h"
#include "support/StateRecords.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Zuvion;

namespace {

using ZuvTest::stateWith;

ScriptedAppPaths dataFolder(const ZuvTest::TempDir& dir) {
    ScriptedAppPaths paths;
    paths.common = dir.path().string();
    return paths;
}

class BridgeTest : public ::testing::Test {
protected:
    void tick(int times = 1) {
        for (int i = 0; i < times; ++i)
            bridge.getNextEngineEvent();
    }

    ZuvTest::CoreApplication app;
    ZuvTest::FakeEngineApi api;
    ZuvTest::TempDir data;
    ScriptedAppPaths paths = dataFolder(data);
    ZuvEngineWidget bridge{api, paths};
};

TEST_F(BridgeTest, ConnectsLocallyAndRemotelyAndDisconnectsFirstWhenConnected) {
    ZuvTest::Emissions<> local(&bridge, &ZuvEngineWidget::engineConnected);
    ZuvTest::Emissions<> localGone(&bridge, &ZuvEngineWidget::engineDisconnected);
    ZuvTest::Emissions<> composer(&bridge, &ZuvEngineWidget::zuvComposerConnected);
    ZuvTest::DebugLines debug;

    ASSERT_TRUE(bridge.connectEngine());
    EXPECT_TRUE(bridge.isConnected());
    EXPECT_FALSE(bridge.isZuvComposerMode());
    EXPECT_EQ(local.count(), 1);
    EXPECT_TRUE(debug.contains("Connecting to Zuvion Engine..."));
    EXPECT_TRUE(debug.contains("Zuvion Engine is connected..."));

    ASSERT_TRUE(bridge.connectEngine("10.1.2.3", 1726));
    EXPECT_EQ(localGone.count(), 1) << "the local engine goes before the remote one comes";
    EXPECT_EQ(composer.count(), 1);
    EXPECT_TRUE(bridge.isZuvComposerMode());
    EXPECT_EQ(api.remoteHost, "10.1.2.3");
    EXPECT_EQ(api.remotePort, 1726u);
    EXPECT_EQ(api.calls, (std::vector<std::string>{"connect", "getDefaultProfile", "disconnect",
                                                   "remoteConnect", "getDefaultProfile"}));
}

TEST_F(BridgeTest, AFailedRemoteConnectKeepsComposerModeAndStaysDisconnected) {
    api.remoteConnectCode = ZE_REMOTE_CONNECT_FAILED;
    ZuvTest::Emissions<> composer(&bridge, &ZuvEngineWidget::zuvComposerConnected);
    ZuvTest::Emissions<> composerGone(&bridge, &ZuvEngineWidget::zuvComposerDisconnected);
    ZuvTest::DebugLines debug;

    EXPECT_FALSE(bridge.connectEngine("127.0.0.1", 1726));
    EXPECT_FALSE(bridge.isConnected());
    EXPECT_TRUE(bridge.isZuvComposerMode());
    EXPECT_EQ(composer.count(), 0);
    EXPECT_EQ(composerGone.count(), 0) << "nothing was connected, so nothing is reported gone";
    EXPECT_TRUE(debug.contains("Error : ZuvComposer cannot be connected..."));

    // The local engine clears the mode again; a failed one too.
    api.connectCode = ZE_FAILURE;
    EXPECT_FALSE(bridge.connectEngine());
    EXPECT_FALSE(bridge.isZuvComposerMode());
    EXPECT_TRUE(debug.contains("Error : Zuvion Engine cannot be connected..."));
}

// A host name would be looked up by the engine API on the calling (GUI)
// thread, for as long as the name server takes: only addresses are tried.
TEST_F(BridgeTest, ARemoteConnectTakesAnAddressAndRefusesAHostName) {
    for (const char* name : {"simhost", "localhost", ""}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(bridge.connectEngine(name, 1726));
        EXPECT_FALSE(bridge.isConnected());
        EXPECT_TRUE(bridge.isZuvComposerMode());
    }
    EXPECT_TRUE(api.calls.empty());
    ASSERT_TRUE(bridge.connectEngine("::1", 1726));
    EXPECT_EQ(api.remoteHost, "::1");
}

TEST_F(BridgeTest, TakesOneEventPerTickAndNothingWhileDisconnected) {
    ZuvTest::Emissions<int> arrived(&bridge, &ZuvEngineWidget::headsetConnected);
    for (unsigned user = 0; user < 3; ++user)
        api.pushUserAdded(user);
    tick();
    EXPECT_EQ(arrived.count(), 0) << "no engine is connected yet";

    ASSERT_TRUE(bridge.connectEngine());
    for (int expected = 1; expected <= 3; ++expected) {
        tick();
        ASSERT_EQ(arrived.count(), expected);
        EXPECT_EQ(std::get<0>(arrived.last()), expected - 1);
    }
    EXPECT_EQ(api.pendingEvents(), 0u);
}

TEST_F(BridgeTest, ThePumpRunsOnItsOwnTimer) {
    ZuvTest::Emissions<int> arrived(&bridge, &ZuvEngineWidget::headsetConnected);
    ASSERT_TRUE(bridge.connectEngine());
    api.pushUserAdded(0);
    api.pushUserAdded(1);
    EXPECT_TRUE(ZuvTest::runEventsUntil([&] { return arrived.count() == 2; }));
}

TEST_F(BridgeTest, HandlesUserStateErrorAndInternalEventsByType) {
    ZuvTest::Emissions<int> arrived(&bridge, &ZuvEngineWidget::headsetConnected);
    ZuvTest::Emissions<int> left(&bridge, &ZuvEngineWidget::headsetDisconnected);
    ZuvTest::Emissions<int> internal(&bridge, &ZuvEngineWidget::internalStateChangedEvent);
    ZuvTest::Emissions<> gone(&bridge, &ZuvEngineWidget::engineDisconnected);
    ASSERT_TRUE(bridge.connectEngine());

    ZuvEngineEvent preloaded;
    preloaded.setPreloadedProfile(0);
    api.push(preloaded);
    api.pushUserAdded(0);
    tick(2);
    EXPECT_TRUE(bridge.hasOfflineData());
    EXPECT_EQ(arrived.count(), 1);
    EXPECT_TRUE(bridge.hasNoWirelessSignal(0)) << "no state has come yet";

    api.pushState(0, stateWith(1.0f, ZE_SIGNAL_GOOD));
    tick();
    EXPECT_FALSE(bridge.hasNoWirelessSignal(0));
    EXPECT_FLOAT_EQ(bridge.currentZuvState()->timeFromStart, 1.0f);

    ZuvEngineEvent changed;
    changed.setInternalStateChanged(0);
    api.push(changed);
    api.pushUserRemoved(0);
    tick(2);
    ASSERT_EQ(internal.count(), 1);
    EXPECT_EQ(std::get<0>(internal.at(0)), 0);
    ASSERT_EQ(left.count(), 1);

    // The engine's error ends the connection; the user id it lacks is logged.
    ZuvTest::DebugLines debug;
    api.pushError("receiver lost");
    tick();
    EXPECT_FALSE(bridge.isConnected());
    EXPECT_EQ(gone.count(), 1);
    EXPECT_TRUE(debug.contains("WARNING : Failed to return a valid user ID for the current event"));
}

TEST_F(BridgeTest, AnUnknownUserReadsAsHavingSignal) {
    EXPECT_FALSE(bridge.hasNoWirelessSignal(7));
}

TEST_F(BridgeTest, IdenticalStatesAreDispatchedTwiceButChangeEachPartOnce) {
    ZuvTest::Emissions<int, ZuvStateHandle> every(&bridge, &ZuvEngineWidget::ZuvStateChanged);
    ZuvTest::Emissions<int, ZuvStateHandle> facior(&bridge, &ZuvEngineWidget::FaciorZuvStateChanged);
    ZuvTest::Emissions<int, ZuvStateHandle> moodra(&bridge, &ZuvEngineWidget::MoodraZuvStateChanged);
    ZuvTest::Emissions<int, ZuvStateHandle> mentrix(&bridge, &ZuvEngineWidget::MentrixZuvStateChanged);
    ZuvTest::Emissions<int, ZuvStateHandle> engine(&bridge, &ZuvEngineWidget::engineZuvStateChanged);
    ASSERT_TRUE(bridge.connectEngine());

    ZuvState state = stateWith(2.0f, ZE_SIGNAL_GOOD);
    state.leftEyelid = state.rightEyelid = 1.0f;
    state.meditationScore = 0.5f;
    state.actionLabel = 2;
    api.pushState(0, state);
    api.pushState(0, state);
    tick(2);
    EXPECT_EQ(every.count(), 2);
    EXPECT_EQ(facior.count(), 1);
    EXPECT_EQ(moodra.count(), 1);
    EXPECT_EQ(mentrix.count(), 1);
    EXPECT_EQ(engine.count(), 1);

    // Only the part that differs is reported, with the bridge's kept copy.
    state.meditationScore = 0.75f;
    api.pushState(0, state);
    tick();
    EXPECT_EQ(facior.count(), 1);
    ASSERT_EQ(moodra.count(), 2);
    EXPECT_EQ(mentrix.count(), 1);
    EXPECT_EQ(engine.count(), 1);
    const ZuvStateHandle kept = std::get<1>(moodra.last());
    EXPECT_NE(kept, nullptr);
    EXPECT_FLOAT_EQ(kept->meditationScore, 0.75f);
}

// The GUI's training wrappers leave markers; each suite event of that user
// consumes one and reaches the GUI, an event that finds none went to a
// remote client and only says whether a training runs.
TEST_F(BridgeTest, GuiMarkersDecideWhoHandlesMentrixEvents) {
    ZuvTest::Emissions<int> started(&bridge, &ZuvEngineWidget::MentrixTrainingStarted);
    ZuvTest::Emissions<int> succeeded(&bridge, &ZuvEngineWidget::MentrixTrainingSucceeded);
    ZuvTest::Emissions<int> failed(&bridge, &ZuvEngineWidget::MentrixTrainingFailed);
    ZuvTest::Emissions<bool> triggered(&bridge, &ZuvEngineWidget::MentrixTrainingTriggered);
    ASSERT_TRUE(bridge.connectEngine());
    bridge.addPendingMentrixEvents(0, 2);

    api.pushMentrix(0, ZE_MENTRIX_TRAINING_STARTED);
    tick();
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(bridge.pendingMentrixEvents(0), 1);
    api.pushMentrix(0, ZE_MENTRIX_TRAINING_SUCCEEDED);
    tick();
    EXPECT_EQ(succeeded.count(), 1);
    EXPECT_EQ(bridge.pendingMentrixEvents(0), 0);

    api.pushMentrix(0, ZE_MENTRIX_TRAINING_FAILED);
    tick();
    EXPECT_EQ(failed.count(), 0) << "a client's event is not handled by the GUI";
    ASSERT_EQ(triggered.count(), 1);
    EXPECT_FALSE(std::get<0>(triggered.last()));

    api.pushMentrix(0, ZE_MENTRIX_TRAINING_SUCCEEDED);
    tick();
    EXPECT_EQ(triggered.count(), 1) << "code 2 of a client says nothing";
    api.pushMentrix(0, ZE_MENTRIX_TRAINING_STARTED);
    tick();
    ASSERT_EQ(triggered.count(), 2);
    EXPECT_TRUE(std::get<0>(triggered.last()));
    EXPECT_EQ(started.count(), 1);
}

TEST_F(BridgeTest, GuiMarkersDecideWhoHandlesFaciorEvents) {
    ZuvTest::Emissions<int> reset(&bridge, &ZuvEngineWidget::FaciorTrainingReset);
    ZuvTest::Emissions<bool> triggered(&bridge, &ZuvEngineWidget::FaciorTrainingTriggered);
    ASSERT_TRUE(bridge.connectEngine());

    api.pushFacior(0, ZE_FACIOR_TRAINING_RESET);
    tick();
    EXPECT_EQ(reset.count(), 0);
    ASSERT_EQ(triggered.count(), 1);
    EXPECT_FALSE(std::get<0>(triggered.last()));

    bridge.addPendingFaciorEvents(0, 1);
    api.pushFacior(0, ZE_FACIOR_TRAINING_RESET);
    tick();
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(triggered.count(), 1);
}

// One user's client-started training must not eat the marker that another
// user's GUI training left.
TEST_F(BridgeTest, EachUserHasItsOwnMarkers) {
    ZuvTest::Emissions<int> started(&bridge, &ZuvEngineWidget::MentrixTrainingStarted);
    ZuvTest::Emissions<bool> triggered(&bridge, &ZuvEngineWidget::MentrixTrainingTriggered);
    ASSERT_TRUE(bridge.connectEngine());
    bridge.addPendingMentrixEvents(1, 1);

    api.pushMentrix(0, ZE_MENTRIX_TRAINING_STARTED);
    api.pushMentrix(1, ZE_MENTRIX_TRAINING_STARTED);
    tick(2);
    EXPECT_EQ(triggered.count(), 1) << "user 0's training was a client's";
    ASSERT_EQ(started.count(), 1);
    EXPECT_EQ(std::get<0>(started.at(0)), 1);
    EXPECT_EQ(bridge.pendingMentrixEvents(1), 0);
}

// A GUI training that its headset or engine took along leaves no marker
// behind: a client's training of the headset that comes back, or of the
// next engine's, is the client's.
TEST_F(BridgeTest, MarkersGoWithTheirHeadsetAndWithTheEngine) {
    ZuvTest::Emissions<int> started(&bridge, &ZuvEngineWidget::MentrixTrainingStarted);
    ZuvTest::Emissions<int> reset(&bridge, &ZuvEngineWidget::FaciorTrainingReset);
    ZuvTest::Emissions<bool> mentrixClient(&bridge, &ZuvEngineWidget::MentrixTrainingTriggered);
    ZuvTest::Emissions<bool> faciorClient(&bridge, &ZuvEngineWidget::FaciorTrainingTriggered);
    ASSERT_TRUE(bridge.connectEngine());
    api.pushUserAdded(0);
    api.pushUserAdded(1);
    tick(2);
    bridge.addPendingMentrixEvents(0, 2);
    bridge.addPendingFaciorEvents(0, 1);
    bridge.addPendingMentrixEvents(1, 1);

    api.pushUserRemoved(0);
    api.pushUserAdded(0);
    api.pushMentrix(0, ZE_MENTRIX_TRAINING_STARTED);
    api.pushFacior(0, ZE_FACIOR_TRAINING_RESET);
    tick(4);
    EXPECT_EQ(started.count(), 0);
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(mentrixClient.count(), 1);
    EXPECT_EQ(faciorClient.count(), 1);
    EXPECT_EQ(bridge.pendingMentrixEvents(1), 1) << "the headset that stays keeps its own";

    ASSERT_TRUE(bridge.connectEngine()); // the engine is replaced
    EXPECT_EQ(bridge.pendingMentrixEvents(1), 0);
    api.pushUserAdded(1);
    api.pushMentrix(1, ZE_MENTRIX_TRAINING_STARTED);
    tick(2);
    EXPECT_EQ(started.count(), 0);
    EXPECT_EQ(mentrixClient.count(), 2);
}

TEST_F(BridgeTest, FansTrainingCodesOutToTheirSignals) {
    using Signal = void (ZuvEngineWidget::*)(int);
    const std::vector<Signal> mentrix = {
        &ZuvEngineWidget::MentrixTrainingStarted,    &ZuvEngineWidget::MentrixTrainingSucceeded,
        &ZuvEngineWidget::MentrixTrainingFailed,     &ZuvEngineWidget::MentrixTrainingCompleted,
        &ZuvEngineWidget::MentrixTrainingDataErased, &ZuvEngineWidget::MentrixTrainingRejected,
        &ZuvEngineWidget::MentrixTrainingReset,      &ZuvEngineWidget::MentrixNeutralSamplingCompleted,
        &ZuvEngineWidget::MentrixSignatureUpdated};
    for (size_t i = 0; i < mentrix.size(); ++i) {
        ZuvTest::Emissions<int> spy(&bridge, mentrix[i]);
        ZuvTest::Emissions<int> others(&bridge, mentrix[(i + 1) % mentrix.size()]);
        bridge.onMentrixEvent(3, static_cast<ZE_MentrixEvent_t>(i + 1));
        ASSERT_EQ(spy.count(), 1) << "code " << i + 1;
        EXPECT_EQ(std::get<0>(spy.last()), 3);
        EXPECT_EQ(others.count(), 0) << "code " << i + 1;
    }
    const std::vector<Signal> facior = {
        &ZuvEngineWidget::FaciorTrainingStarted,    &ZuvEngineWidget::FaciorTrainingSucceeded,
        &ZuvEngineWidget::FaciorTrainingFailed,     &ZuvEngineWidget::FaciorTrainingCompleted,
        &ZuvEngineWidget::FaciorTrainingDataErased, &ZuvEngineWidget::FaciorTrainingRejected,
        &ZuvEngineWidget::FaciorTrainingReset};
    for (size_t i = 0; i < facior.size(); ++i) {
        ZuvTest::Emissions<int> spy(&bridge, facior[i]);
        ZuvTest::Emissions<int> others(&bridge, facior[(i + 1) % facior.size()]);
        bridge.onFaciorEvent(3, static_cast<ZE_FaciorEvent_t>(i + 1));
        EXPECT_EQ(spy.count(), 1) << "code " << i + 1;
        EXPECT_EQ(others.count(), 0) << "code " << i + 1;
    }
}

// A listener that runs a nested event loop re-enters the pump, which takes
// the next event into the shared handle; the listeners after it must still
// see the state of their own tick.
TEST_F(BridgeTest, AReenteringListenerLeavesTheOthersTheirOwnState) {
    ASSERT_TRUE(bridge.connectEngine());
    api.pushState(0, stateWith(1.0f, ZE_SIGNAL_GOOD));
    api.pushState(0, stateWith(2.0f, ZE_SIGNAL_GOOD));
    bool nested = false;
    QObject::connect(&bridge, &ZuvEngineWidget::ZuvStateChanged, [&] {
        if (!nested) {
            nested = true;
            bridge.getNextEngineEvent();
        }
    });
    std::vector<float> seen;
    QObject::connect(&bridge, &ZuvEngineWidget::ZuvStateChanged,
                     [&](int, ZuvStateHandle state) { seen.push_back(state->timeFromStart); });
    tick();
    EXPECT_EQ(seen, (std::vector<float>{2.0f, 1.0f}));
}

TEST_F(BridgeTest, ReadsTheProfileBytesOfAnEvent) {
    QByteArray bytes("stale");
    ZuvEngineEvent removed;
    removed.setUserRemoved(0, std::string("profile\0bytes", 13));
    bridge.profileEventBytes(&removed, bytes);
    EXPECT_EQ(bytes, QByteArray("profile\0bytes", 13));

    ZuvEngineEvent added;
    added.setUserAdded(0);
    bridge.profileEventBytes(&added, bytes);
    EXPECT_TRUE(bytes.isEmpty());
}

TEST_F(BridgeTest, SwitchesTheDiagnosticLog) {
    bridge.enableDiagnostics(true);
    bridge.enableDiagnostics(false);
    EXPECT_EQ(api.diagnostics,
              (std::vector<std::pair<std::string, int>>{{"ZDK-Debug-Log.txt", 1}, {"ZDK-Debug-Log.txt", 0}}));
}

TEST(BridgeLifetimeTest, DestructionDisconnectsAndFreesTheEvent) {
    ZuvTest::CoreApplication app;
    ZuvTest::FakeEngineApi api;
    ZuvTest::TempDir data;
    ScriptedAppPaths paths = dataFolder(data);
    {
        ZuvEngineWidget bridge(api, paths);
        ASSERT_TRUE(bridge.connectEngine());
    }
    EXPECT_FALSE(api.isConnected());
    EXPECT_EQ(api.eventsCreated(), api.eventsFreed());
}

} // namespace
