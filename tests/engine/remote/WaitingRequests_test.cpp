// The requests of a server's clients on their way to the owner's thread:
// kept in order with their client, bounded, refusals in their turn, and the
// requests of a client that left dropped.

#include "RemoteTestSupport.h"
#include "engine/remote/WaitingRequests.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Zuvion;
using namespace ZuvTest;

namespace {

using Admission = WaitingRequests::Admission;

// What take() hands out, one line per item.
std::vector<std::string> takeAll(WaitingRequests& waiting) {
    std::vector<std::string> taken;
    WaitingRequests::Item item;
    while (waiting.take(item))
        taken.push_back(std::to_string(item.client) + (item.greeting ? " greeted " : "") +
                        (item.isRefusal() ? " refused " : " ") + std::to_string(item.requestType) +
                        (item.request ? " " + describe(item.request.get()) : ""));
    return taken;
}

std::unique_ptr<RequestEvent> countRequest() {
    auto request = std::make_unique<RequestEvent>();
    request->makeUserCount();
    return request;
}

} // namespace

TEST(WaitingRequests, RequestsWaitInOrderWithTheirClientAndWakeTheOwnerOnce) {
    WaitingRequests waiting;
    bool wake = false;
    EXPECT_EQ(waiting.push(7, parameterRequest("a", 1), wake), Admission::Queued);
    EXPECT_TRUE(wake);
    EXPECT_EQ(waiting.push(7, countRequest(), wake), Admission::Queued);
    EXPECT_FALSE(wake) << "the owner is already woken";
    EXPECT_EQ(waiting.requests(), 2u);
    EXPECT_EQ(takeAll(waiting),
              (std::vector<std::string>{"7 3 request 3 a 0 1.000000", "7 5 request 5  0 0.000000"}));
    EXPECT_TRUE(waiting.empty());
    EXPECT_EQ(waiting.push(7, countRequest(), wake), Admission::Queued);
    EXPECT_TRUE(wake) << "an emptied queue wakes the owner again";
}

// Beyond the bound a request leaves only a refusal, answered after the
// requests before it; beyond the refusals' bound the client is flooding and
// nothing more is queued. Taking makes room again.
TEST(WaitingRequests, BeyondTheBoundRequestsAreRefusedInTheirTurnAndAFloodIsOverrun) {
    WaitingRequests waiting;
    bool wake = false;
    for (std::size_t i = 0; i < WaitingRequests::MAX_REQUESTS; ++i)
        ASSERT_EQ(waiting.push(1, countRequest(), wake), Admission::Queued);
    for (std::size_t i = 0; i < WaitingRequests::MAX_REFUSALS; ++i)
        ASSERT_EQ(waiting.push(1, parameterRequest("late", 2), wake), Admission::Refused);
    EXPECT_EQ(waiting.push(1, countRequest(), wake), Admission::Overrun);
    EXPECT_EQ(waiting.requests(), WaitingRequests::MAX_REQUESTS);
    EXPECT_EQ(waiting.refusals(), WaitingRequests::MAX_REFUSALS);

    WaitingRequests::Item first;
    ASSERT_TRUE(waiting.take(first));
    EXPECT_FALSE(first.isRefusal());
    EXPECT_EQ(waiting.push(1, countRequest(), wake), Admission::Queued) << "one request left";
    const std::vector<std::string> rest = takeAll(waiting);
    ASSERT_EQ(rest.size(), WaitingRequests::MAX_REQUESTS - 1 + WaitingRequests::MAX_REFUSALS + 1);
    EXPECT_EQ(rest.at(WaitingRequests::MAX_REQUESTS - 2), "1 5 request 5  0 0.000000");
    EXPECT_EQ(rest.at(WaitingRequests::MAX_REQUESTS - 1), "1 refused 3");
    EXPECT_EQ(rest.back(), "1 5 request 5  0 0.000000") << "the last one came after the refusals";
    EXPECT_EQ(waiting.refusals(), 0u);
}

// A new client's greeting comes ahead of its requests, in the same line,
// and drops what an earlier client left waiting.
TEST(WaitingRequests, AGreetingDropsWhatEarlierClientsLeftAndGoesFirst) {
    WaitingRequests waiting;
    bool wake = false;
    waiting.push(1, countRequest(), wake);
    waiting.pushGreeting(2, wake);
    EXPECT_TRUE(wake) << "client 1's request is gone: the line was empty";
    waiting.push(2, parameterRequest("mine", 1), wake);
    WaitingRequests::Item item;
    ASSERT_TRUE(waiting.take(item));
    EXPECT_TRUE(item.greeting);
    EXPECT_FALSE(item.isRefusal());
    EXPECT_EQ(item.client, 2u);
    ASSERT_TRUE(waiting.take(item));
    EXPECT_EQ(describe(item.request.get()), "request 3 mine 0 1.000000");
    EXPECT_FALSE(waiting.take(item));
    EXPECT_EQ(waiting.requests(), 0u);
}

// A client that left takes its waiting requests and refusals with it; the
// next client's stay, and they count again from zero.
TEST(WaitingRequests, TheRequestsOfAClientThatLeftAreDropped) {
    WaitingRequests waiting;
    bool wake = false;
    for (std::size_t i = 0; i < WaitingRequests::MAX_REQUESTS + 3; ++i)
        waiting.push(1, countRequest(), wake);
    waiting.push(2, parameterRequest("next", 4), wake);
    waiting.keepOnly(2);
    EXPECT_EQ(waiting.requests(), 0u);
    EXPECT_EQ(waiting.refusals(), 1u) << "the newcomer's request was refused while the queue was full";
    EXPECT_EQ(waiting.push(2, countRequest(), wake), Admission::Queued) << "room again";
    waiting.keepOnly(RemoteZuvEventServer::NO_CLIENT);
    EXPECT_TRUE(waiting.empty());
    EXPECT_EQ(waiting.requests(), 0u);
    EXPECT_EQ(waiting.refusals(), 0u);
    EXPECT_EQ(waiting.push(3, countRequest(), wake), Admission::Queued);
    EXPECT_TRUE(wake);
}
