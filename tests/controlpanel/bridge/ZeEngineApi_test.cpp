// The seam over the real ZE_ functions without an engine: the round trip of
// a remote client's request frees what nobody can carry out.

#include "controlpanel/bridge/ZeEngineApi.h"
#include "model/RequestEvent.h"

#include <gtest/gtest.h>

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

} // namespace
