// The remote-engine proxy behind the API, against a RemoteZuvEventServer on
// loopback whose owner answers, answers wrongly, or closes.

#include "ApiTestSupport.h"
#include "ServerSupport.h"

#include "api/ZuvEngineApi.h"
#include "api/ZuvEngineProxy.h"
#include "model/Archives.h"
#include "model/ProfileManager.h"
#include "model/RequestEvent.h"
#include "model/ZuvEngineEvent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <future>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Zuvion;
using namespace ZuvTest;

namespace {

constexpr std::chrono::milliseconds WAIT{20000};

// The next engine event through the API, waiting for it; type 0 when none came.
std::unique_ptr<ZuvEngineEvent> nextEvent() {
    auto event = std::make_unique<ZuvEngineEvent>();
    const auto deadline = std::chrono::steady_clock::now() + WAIT;
    while (std::chrono::steady_clock::now() < deadline) {
        if (ZE_EngineGetNextEvent(event.get()) == 0)
            return event;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return std::make_unique<ZuvEngineEvent>();
}

// Calls `done` every millisecond until it holds or the wait runs out.
template <class Condition> bool pollUntil(Condition done) {
    const auto deadline = std::chrono::steady_clock::now() + WAIT;
    while (std::chrono::steady_clock::now() < deadline) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

class RemoteApiTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(ZE_EngineRemoteConnect("127.0.0.1", remote.port()), 0); }
    void TearDown() override { ZE_EngineDisconnect(); }

    ZuvEngineInterface& engine() { return *getEngineInstance(); }

    ScriptedServer remote;
};

// The proxy with its callbacks in reach, to play a connection's end.
class ExposedProxy : public ZuvEngineProxy {
public:
    using ZuvEngineProxy::onConnectionError;
    using ZuvEngineProxy::onEventReceived;
    using ZuvEngineProxy::outputQueue;
    using ZuvEngineProxy::roundTrip;
    using ZuvEngineProxy::ZuvEngineProxy;
};

} // namespace

TEST_F(RemoteApiTest, RequestsTravelToTheRemoteEngineAndItsAnswersComeBack) {
    remote.setAnswer(ScriptedServer::replyWith(0x305));
    EXPECT_EQ(ZE_MentrixSetActivationLevel(4, 7), 0x305);
    EXPECT_EQ(remote.received(), std::vector<PostedRequest>({setRequest("mentrix-activationThreshold", 7)}));
    EXPECT_EQ(remote.lastUser(), 4u);

    remote.setAnswer(ScriptedServer::replyWith(0, 6.0f));
    int level = 0;
    EXPECT_EQ(ZE_MentrixGetActivationLevel(4, &level), 0);
    EXPECT_EQ(level, 6);

    remote.setAnswer([](RemoteZuvEventServer& server, const RequestEvent& request) {
        std::unique_ptr<ReplyEvent> reply(request.makeReply(0));
        reply->setText("dongleVersion:7,headsetVersion:1563");
        server.send(reply.get());
    });
    unsigned int version = 0;
    EXPECT_EQ(ZE_HardwareGetVersion(4, &version), 0);
    EXPECT_EQ(version, 1563u << 16 | 7u);
    EXPECT_EQ(remote.received().back().type, HARDWARE_INFO);

    // The remote engine's events reach the event pump.
    ZuvState state{};
    state.meditationScore = 0.625f;
    ZuvEngineEvent update;
    update.setStateUpdated(4, &state);
    remote.server.send(&update);
    auto event = nextEvent();
    ASSERT_EQ(event->getType(), ZE_STATE_UPDATED);
    ZuvState copy{};
    EXPECT_EQ(ZE_ZuvEngineEventGetZuvState(event.get(), &copy), 0);
    EXPECT_EQ(copy.meditationScore, 0.625f);
}

TEST_F(RemoteApiTest, ReadValuesFromTheRemoteEngineAreSaturatedIntoTheOutputs) {
    struct Case {
        float sent;
        int level;          // ZE_MentrixGetActivationLevel
        unsigned int size;  // ZE_MentrixGetSignatureSize
        unsigned int milli; // ZE_MentrixGetTrainingTime
    };
    const Case cases[] = {
        {std::numeric_limits<float>::quiet_NaN(), 0, 0u, 0u},
        {1e20f, std::numeric_limits<int>::max(), std::numeric_limits<unsigned int>::max(),
         std::numeric_limits<unsigned int>::max()},
        {-5.5f, -5, 0u, 0u},
        {2.75f, 2, 2u, 2750u},
    };
    for (const Case& c : cases) {
        remote.setAnswer(ScriptedServer::replyWith(0, c.sent));
        int level = 99;
        unsigned int size = 99;
        unsigned int milli = 99;
        EXPECT_EQ(ZE_MentrixGetActivationLevel(1, &level), 0);
        EXPECT_EQ(ZE_MentrixGetSignatureSize(1, &size), 0);
        EXPECT_EQ(ZE_MentrixGetTrainingTime(1, &milli), 0);
        EXPECT_EQ(level, c.level) << c.sent;
        EXPECT_EQ(size, c.size) << c.sent;
        EXPECT_EQ(milli, c.milli) << c.sent;
    }
}

// A gyro poll does not wait for the remote engine: it answers with the last
// reply (0x700 before the first) and the delta gathered since the last poll,
// and asks again. Replies of other types are not taken for gyro answers.
TEST_F(RemoteApiTest, GyroPollsAnswerFromTheLastReplyWithoutWaiting) {
    remote.setAnswer([](RemoteZuvEventServer& server, const RequestEvent& request) {
        ReplyEvent stray(SET_PARAMETER, 0x306);
        server.send(&stray);
        std::unique_ptr<ReplyEvent> reply(request.makeReply(0));
        reply->setValuePair(3, -4);
        server.send(reply.get());
    });
    int dx = 11, dy = 12;
    EXPECT_EQ(ZE_HeadsetGetGyroDelta(2, &dx, &dy), ZE_NO_GYRO_DATA) << "no answer yet";
    ASSERT_TRUE(pollUntil([&] { return ZE_HeadsetGetGyroDelta(2, &dx, &dy) == ZE_SUCCESS; }));
    EXPECT_EQ(dx, 3);
    EXPECT_EQ(dy, -4);
    EXPECT_EQ(remote.received().back().type, GYRO_DELTA);
    EXPECT_EQ(remote.lastUser(), 2u);
    // The delta is handed out once.
    ASSERT_EQ(ZE_HeadsetGetGyroDelta(2, &dx, &dy), ZE_SUCCESS);
    EXPECT_TRUE((dx == 0 && dy == 0) || (dx == 3 && dy == -4)) << dx << " " << dy;

    // An error code leaves the outputs alone.
    remote.setAnswer(ScriptedServer::replyWith(ZE_NO_SUCH_USER));
    ASSERT_TRUE(pollUntil([&] { return engine().gyroDelta(2, &dx, &dy) == ZE_NO_SUCH_USER; }));
    dx = dy = 7;
    EXPECT_EQ(engine().gyroDelta(2, &dx, &dy), ZE_NO_SUCH_USER);
    EXPECT_EQ(dx, 7);
    EXPECT_EQ(dy, 7);

    remote.setAnswer(ScriptedServer::replyWith(ZE_GYRO_NOT_READY));
    EXPECT_EQ(ZE_HeadsetGyroReZero(2), ZE_GYRO_NOT_READY);
    EXPECT_EQ(remote.received().back().type, GYRO_REZERO);

    // The remote engine could not carry it out: not a gyro answer.
    remote.setAnswer([](RemoteZuvEventServer& server, const RequestEvent&) {
        ReplyEvent failed(-1, ZE_FAILURE);
        server.send(&failed);
    });
    EXPECT_EQ(ZE_HeadsetGyroReZero(2), ZE_REMOTE_CONNECT_FAILED);
}

// A remote engine that stops answering (a suspended simulator) holds a
// request for the reply limit only: the request answers "no reply", the
// event pump hears that the connection is lost, and every later request
// fails at once.
TEST_F(RemoteApiTest, ARemoteEngineThatStopsAnsweringIsLostAfterTheReplyLimit) {
    remote.setAnswer(nullptr);
    auto call = std::async(std::launch::async, [] { return ZE_MentrixSetActivationLevel(1, 3); });
    ASSERT_EQ(call.wait_for(WAIT * 3), std::future_status::ready) << "the request waits without end";
    EXPECT_EQ(call.get(), ZE_NO_REPLY);
    auto error = nextEvent();
    ASSERT_EQ(error->getType(), ZE_ERROR_EVENT);
    ASSERT_NE(error->getText(), nullptr);
    EXPECT_NE(error->getText()->find("no reply"), std::string::npos) << *error->getText();
    const std::size_t sent = remote.received().size();
    EXPECT_EQ(ZE_MentrixSetActivationLevel(1, 3), ZE_NO_REPLY);
    EXPECT_EQ(remote.received().size(), sent);
}

// The gyro poll of a silent remote engine never waits; once a gyro request
// has gone unanswered for the reply limit the connection is lost.
TEST_F(RemoteApiTest, GyroPollsOfASilentRemoteEngineDoNotWaitAndEndTheConnection) {
    remote.setAnswer(nullptr);
    int dx = 0, dy = 0;
    auto poll = std::async(std::launch::async, [&] { return ZE_HeadsetGetGyroDelta(0, &dx, &dy); });
    ASSERT_EQ(poll.wait_for(WAIT), std::future_status::ready) << "the poll waits for the remote engine";
    EXPECT_EQ(poll.get(), ZE_NO_GYRO_DATA);
    EXPECT_TRUE(pollUntil([&] { return ZE_HeadsetGetGyroDelta(0, &dx, &dy) == ZE_REMOTE_CONNECT_FAILED; }));
    EXPECT_EQ(remote.received().size(), 1u) << "one request on its way at a time";
    auto error = nextEvent();
    ASSERT_EQ(error->getType(), ZE_ERROR_EVENT);
    EXPECT_NE(error->getText()->find("gyroscope"), std::string::npos) << *error->getText();
}

TEST_F(RemoteApiTest, RepliesNobodyAwaitsCannotShiftLaterResults) {
    // A reply of the wrong type ahead of the right one.
    remote.setAnswer([](RemoteZuvEventServer& server, const RequestEvent& request) {
        ReplyEvent stray(GET_PARAMETER, 0x306);
        server.send(&stray);
        std::unique_ptr<ReplyEvent> reply(request.makeReply(0x304));
        server.send(reply.get());
    });
    EXPECT_EQ(ZE_MentrixSetActivationLevel(1, 2), 0x304);

    // Two replies to one request, and one unasked: only the first counts.
    remote.setAnswer([](RemoteZuvEventServer& server, const RequestEvent& request) {
        std::unique_ptr<ReplyEvent> reply(request.makeReply(0));
        server.send(reply.get());
        reply->setCode(0x307);
        server.send(reply.get());
    });
    EXPECT_EQ(ZE_MentrixSetActivationLevel(1, 2), 0);
    ReplyEvent unasked(SET_PARAMETER, 0x305);
    remote.server.send(&unasked);
    // An engine event behind them: once it is here, they have been handled.
    ZuvEngineEvent marker;
    marker.setUserAdded(9);
    remote.server.send(&marker);
    ASSERT_EQ(nextEvent()->getType(), ZE_USER_ADDED);

    remote.setAnswer(ScriptedServer::replyWith(0));
    EXPECT_EQ(ZE_MentrixSetActivationLevel(1, 3), 0);
    EXPECT_EQ(ZE_MentrixSetActivationLevel(1, 4), 0);
}

TEST_F(RemoteApiTest, TheRemoteSideClosingReleasesTheCallerAndEveryLaterCallFailsAtOnce) {
    remote.setAnswer(ScriptedServer::close());
    EXPECT_EQ(ZE_MentrixSetActivationLevel(1, 3), ZE_NO_REPLY);

    // The event pump hears of it once, with the client's text.
    auto error = nextEvent();
    ASSERT_EQ(error->getType(), ZE_ERROR_EVENT);
    ASSERT_NE(error->getText(), nullptr);
    EXPECT_FALSE(error->getText()->empty());
    ZuvEngineEvent more;
    EXPECT_EQ(ZE_EngineGetNextEvent(&more), ZE_NO_EVENT_PENDING);

    // Nothing more is sent.
    const std::size_t sent = remote.received().size();
    EXPECT_EQ(ZE_MentrixSetActivationLevel(1, 3), ZE_NO_REPLY);
    int level = 42;
    EXPECT_EQ(ZE_MentrixGetActivationLevel(1, &level), ZE_NO_REPLY);
    EXPECT_EQ(level, 42);
    ZuvEngineEvent profile;
    EXPECT_EQ(ZE_GetUserProfile(1, &profile), ZE_NO_REPLY);
    int dx = 5, dy = 5;
    EXPECT_EQ(ZE_HeadsetGetGyroDelta(1, &dx, &dy), ZE_REMOTE_CONNECT_FAILED);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(ZE_HeadsetGyroReZero(1), ZE_REMOTE_CONNECT_FAILED);
    EXPECT_EQ(remote.received().size(), sent);

    EXPECT_EQ(ZE_EngineDisconnect(), 0);
    ScriptedServer another;
    ASSERT_EQ(ZE_EngineRemoteConnect("127.0.0.1", another.port()), 0);
    EXPECT_EQ(ZE_MentrixSetActivationLevel(1, 3), 0);
    EXPECT_EQ(another.received().size(), 1u);
    EXPECT_EQ(ZE_EngineDisconnect(), 0);
}

TEST_F(RemoteApiTest, AnEventOfAnUnlistedTypeNeverShowsTheUserOrCodesOfTheEventBefore) {
    remote.waitForClient();
    ZuvEngineEvent mentrix;
    mentrix.setMentrixEvent(3, ZE_MENTRIX_TRAINING_SUCCEEDED);
    remote.server.send(&mentrix);
    // Type 0x30 carries user bits but is no type of the API; a peer may send it.
    ZuvEventPackage unlisted;
    packageFromText("22 serialization::archive 18 0 0 7 0 1 0 0 7 48 0 0 9", unlisted);
    std::unique_ptr<ZuvEvent> owned(unlisted.event);
    remote.server.send(owned.get());

    // One handle takes both, as the control panel's pump does.
    ZuvEngineEvent handle;
    const auto take = [&handle] {
        const auto deadline = std::chrono::steady_clock::now() + WAIT;
        while (ZE_EngineGetNextEvent(&handle) != 0) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    };
    ASSERT_TRUE(take());
    int user = -1;
    EXPECT_EQ(ZE_ZuvEngineEventGetUserId(&handle, &user), 0);
    EXPECT_EQ(user, 3);
    ASSERT_TRUE(take());
    EXPECT_EQ(ZE_ZuvEngineEventGetType(&handle), 48);
    user = -1;
    EXPECT_EQ(ZE_ZuvEngineEventGetUserId(&handle, &user), 0);
    EXPECT_EQ(user, 9) << "the event's own user, not the one of the Mentrix event before";
    EXPECT_EQ(ZE_MentrixEventGetType(&handle), 0);
    EXPECT_EQ(ZE_FaciorEventGetType(&handle), 0);
}

TEST_F(RemoteApiTest, AGyroRequestCutOffByTheRemoteSideFailsAsAGyroRequest) {
    remote.setAnswer(ScriptedServer::close());
    int dx = 5, dy = 5;
    EXPECT_EQ(ZE_HeadsetGetGyroDelta(1, &dx, &dy), ZE_NO_GYRO_DATA) << "asked, no answer yet";
    EXPECT_TRUE(pollUntil([&] { return ZE_HeadsetGetGyroDelta(1, &dx, &dy) == ZE_REMOTE_CONNECT_FAILED; }));
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(nextEvent()->getType(), ZE_ERROR_EVENT);
}

TEST(ZuvEngineProxy, AConnectionEndReportedTwiceActsOnce) {
    BoostProfileManager manager;
    ExposedProxy proxy(manager);
    // A failed write and the ended read both report.
    proxy.onConnectionError("write failed");
    proxy.onConnectionError("read ended");

    ZuvEngineEvent event;
    ASSERT_TRUE(proxy.popOutputEvent(event));
    EXPECT_EQ(event.getType(), ZE_ERROR_EVENT);
    EXPECT_EQ(*event.getText(), "write failed");
    EXPECT_FALSE(proxy.popOutputEvent(event));
    ReplyEvent reply(0, 0);
    ASSERT_TRUE(proxy.waitReply(reply, 0));
    EXPECT_EQ(reply.getRequestType(), -1);
    EXPECT_EQ(reply.getCode(), ZE_NO_REPLY);
    EXPECT_FALSE(proxy.waitReply(reply, 0));
}

// A client of the panel may send a request of type 0, which no request of
// the panel uses: its reply still reaches the caller that waits for it, and
// the connection goes on.
TEST(ZuvEngineProxy, ARequestOfTypeZeroIsAnsweredLikeAnyOther) {
    BoostProfileManager manager;
    ExposedProxy proxy(manager);
    ScriptedServer remote;
    remote.setAnswer(ScriptedServer::replyWith(0x305));
    ASSERT_TRUE(proxy.connect("127.0.0.1", std::to_string(remote.port())));
    const ReplyEvent reply = proxy.roundTrip(std::make_unique<RequestEvent>());
    EXPECT_EQ(reply.getRequestType(), 0);
    EXPECT_EQ(reply.getCode(), 0x305);
    EXPECT_TRUE(proxy.isConnected());
    EXPECT_EQ(proxy.setParameter(1, "mentrix", "activationThreshold", 3.0f), 0x305);
}

TEST(ZuvEngineProxy, WithoutAConnectionRequestsFailAtOnceAndTheChannelTableIsThere) {
    BoostProfileManager manager;
    ExposedProxy proxy(manager);
    EXPECT_FALSE(proxy.isConnected());
    EXPECT_EQ(proxy.setParameter(1, "mentrix", "activationThreshold", 3.0f), ZE_NO_REPLY);
    float value = 7.0f;
    EXPECT_EQ(proxy.getParameter(1, "mentrix", "activationThreshold", &value), ZE_NO_REPLY);
    ZuvEngineEvent profile;
    EXPECT_EQ(proxy.getUserProfile(1, &profile), ZE_NO_REPLY);
    int dx = 1, dy = 1;
    EXPECT_EQ(proxy.gyroDelta(1, &dx, &dy), ZE_REMOTE_CONNECT_FAILED);
    EXPECT_EQ(proxy.gyroReZero(1), ZE_REMOTE_CONNECT_FAILED);
    ReplyEvent left(0, 0);
    EXPECT_FALSE(proxy.waitReply(left, 0)); // every failed reply was taken by its request

    ChannelInfo info{};
    EXPECT_EQ(proxy.channelInfo(3, &info), 0);
    EXPECT_STREQ(info.name, "AF3");
    EXPECT_EQ(info.present, 1);
    EXPECT_EQ(proxy.channelInfo(18, &info), ZE_INVALID_ARGUMENT);
    EXPECT_EQ(proxy.channelInfo(0, nullptr), ZE_INVALID_ARGUMENT);

    // Replies and events of a peer that nobody connected to are not kept
    // unless awaited; engine events are.
    proxy.onEventReceived(new ReplyEvent(SET_PARAMETER, 0));
    EXPECT_FALSE(proxy.waitReply(left, 0));
    auto added = std::make_unique<ZuvEngineEvent>();
    added->setUserAdded(3);
    proxy.onEventReceived(added.release());
    ZuvEngineEvent event;
    ASSERT_TRUE(proxy.popOutputEvent(event));
    EXPECT_EQ(event.getType(), ZE_USER_ADDED);
}

TEST(ZuvEngineProxy, ConnectForgetsTheRepliesOfTheConnectionBefore) {
    BoostProfileManager manager;
    ExposedProxy proxy(manager);
    proxy.onConnectionError("lost"); // leaves a failed reply nobody took
    ScriptedServer remote;
    remote.setAnswer(ScriptedServer::replyWith(0x304));
    ASSERT_TRUE(proxy.connect("127.0.0.1", std::to_string(remote.port())));
    EXPECT_TRUE(proxy.isConnected());
    EXPECT_EQ(proxy.setParameter(1, "mentrix", "activationThreshold", 3.0f), 0x304);

    // Connecting again makes a fresh client; the old connection goes.
    ScriptedServer second;
    second.setAnswer(ScriptedServer::replyWith(0x305));
    ASSERT_TRUE(proxy.connect("127.0.0.1", std::to_string(second.port())));
    EXPECT_EQ(proxy.setParameter(1, "mentrix", "activationThreshold", 3.0f), 0x305);
    EXPECT_EQ(remote.received().size(), 1u);
    EXPECT_EQ(second.received().size(), 1u);
    proxy.disconnect();
    EXPECT_FALSE(proxy.isConnected());
}

namespace {

std::unique_ptr<ZuvEngineEvent> stateOf(unsigned int user, float meditation) {
    ZuvState state{};
    state.meditationScore = meditation;
    auto event = std::make_unique<ZuvEngineEvent>();
    event->setStateUpdated(user, &state);
    return event;
}

} // namespace

// A remote engine that floods states while nobody takes them: each user's
// state replaces the one queued before it (in its place), so the queue holds
// one state per user whatever comes, and the newest is what the pump gets.
TEST(ZuvEngineProxy, FloodedStatesSupersedeEachOtherPerUser) {
    BoostProfileManager manager;
    ExposedProxy proxy(manager);
    ScriptedServer remote;
    ASSERT_TRUE(proxy.connect("127.0.0.1", std::to_string(remote.port())));
    remote.waitForClient();
    constexpr int FLOOD = 20000;
    auto added = std::make_unique<ZuvEngineEvent>();
    added->setUserAdded(1);
    remote.server.send(added.get());
    for (int i = 1; i <= FLOOD; ++i)
        remote.server.send(stateOf(static_cast<unsigned>(i % 2), static_cast<float>(i)).get());
    // Taken as they come, however long the flood takes to read: the queue
    // never holds more than the arrival and one state a user, and each user's
    // states come in order, the last one last.
    std::size_t mostQueued = 0;
    ZuvEngineEvent event;
    std::vector<ZuvEngineEvent> taken;
    std::map<unsigned, float> newest;
    ASSERT_TRUE(pollUntil([&] {
        mostQueued = std::max(mostQueued, proxy.outputQueue().size());
        while (proxy.popOutputEvent(event))
            taken.push_back(event);
        for (const ZuvEngineEvent& e : taken)
            if (e.getType() == ZE_STATE_UPDATED)
                newest[e.getUserId()] = e.getZuvState()->meditationScore;
        return newest[1] == float(FLOOD - 1) && newest[0] == float(FLOOD);
    }));
    EXPECT_LE(mostQueued, 3u);
    ASSERT_FALSE(taken.empty());
    EXPECT_EQ(taken.front().getType(), ZE_USER_ADDED);
    std::map<unsigned, float> previous;
    for (std::size_t i = 1; i < taken.size(); ++i) {
        ASSERT_EQ(taken[i].getType(), ZE_STATE_UPDATED);
        const float value = taken[i].getZuvState()->meditationScore;
        EXPECT_GT(value, previous[taken[i].getUserId()]);
        previous[taken[i].getUserId()] = value;
    }
    // Nothing given up: the engine still answers.
    EXPECT_EQ(proxy.setParameter(1, "mentrix", "activationThreshold", 3.0f), 0);
    EXPECT_TRUE(proxy.isConnected());
    std::vector<std::pair<unsigned, float>> states{{1u, newest[1]}, {0u, newest[0]}};
    EXPECT_EQ(states, (std::vector<std::pair<unsigned, float>>{{1u, float(FLOOD - 1)}, {0u, float(FLOOD)}}));
}

// Other events are not merged: a remote engine with more than the bound of
// them waiting is given up, the pump hearing of it first.
TEST(ZuvEngineProxy, ARemoteEngineThatFloodsOtherEventsIsGivenUp) {
    BoostProfileManager manager;
    ExposedProxy proxy(manager);
    ScriptedServer remote;
    ASSERT_TRUE(proxy.connect("127.0.0.1", std::to_string(remote.port())));
    remote.waitForClient();
    constexpr std::size_t FLOOD = 100000;
    ZuvEngineEvent changed;
    changed.setInternalStateChanged(0);
    for (std::size_t i = 0; i < FLOOD; ++i)
        remote.server.send(&changed);
    ASSERT_TRUE(pollUntil([&] { return !proxy.isConnected(); }));
    EXPECT_LE(proxy.outputQueue().size(), ZuvEngineProxy::MAX_QUEUED_EVENTS + 2);
    ZuvEngineEvent event;
    ASSERT_TRUE(proxy.popOutputEvent(event));
    EXPECT_EQ(event.getType(), ZE_ERROR_EVENT);
    EXPECT_NE(event.getText()->find("more events"), std::string::npos) << *event.getText();
    EXPECT_EQ(proxy.setParameter(1, "mentrix", "activationThreshold", 3.0f), ZE_NO_REPLY);
}
