// The seam over the real ZE_ functions: without an engine the round trip of
// a remote client's request frees what nobody can carry out, and against a
// remote engine that does not answer it ends at the reply limit.

#include "controlpanel/bridge/ZeEngineApi.h"
#include "engine/remote/RemoteZuvEventServer.h"
#include "model/EngineErrorCodes.h"
#include "model/RequestEvent.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

using namespace Zuvion;

namespace {

TEST(ZeEngineApiTest, WithoutAnEngineTheRoundTripFreesTheRequestAndGetsNoReply) {
    ZeEngineApi api;
    ASSERT_FALSE(api.hasEngineInstance());
    auto* request = new RequestEvent;
    request->makeGyroDelta(0);
    api.postToMainThread(request); // freed here: the leak check of the sanitizer build sees it
    ReplyEvent reply(-7, 42);
    EXPECT_FALSE(api.waitReply(reply));
    EXPECT_EQ(reply.getRequestType(), -7) << "untouched";
    EXPECT_EQ(api.engineGetNextEvent(nullptr), ZE_NO_ENGINE);
}

// A client's request passed on to a remote engine that has stopped
// answering (a suspended simulator) waits for the reply limit only: the
// round trip ends without a reply, and the client is told there was none.
TEST(ZeEngineApiTest, ARoundTripToARemoteEngineThatDoesNotAnswerEndsWithNoReply) {
    RemoteZuvEventServer silent(0);
    silent.setEventReceivedCallback([](ZuvEvent* event) { delete event; });
    silent.start();
    ZeEngineApi api;
    ASSERT_EQ(api.engineRemoteConnect("127.0.0.1", silent.port()), ZE_SUCCESS);
    struct Disconnect {
        ZeEngineApi& api;
        ~Disconnect() { api.engineDisconnect(); }
    } disconnect{api};
    auto* request = new RequestEvent;
    request->makeHardwareInfo(0);
    api.postToMainThread(request);
    ReplyEvent reply(HARDWARE_INFO, ZE_SUCCESS);
    auto roundTrip = std::async(std::launch::async, [&] { return api.waitReply(reply); });
    const bool ended = roundTrip.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    // A wait without limit is let go by the connection's end, so that the
    // test fails instead of hanging.
    if (!ended)
        silent.disconnectClient();
    ASSERT_TRUE(ended) << "the round trip waits for the silent remote engine";
    EXPECT_FALSE(roundTrip.get());
    EXPECT_EQ(reply.getCode(), ZE_NO_REPLY);
}

} // namespace
