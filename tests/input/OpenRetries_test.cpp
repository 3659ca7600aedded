// The rule for receivers that open: lost before it has been open for
// SETTLED_MS while still listed, a receiver waits the back-off of one that
// cannot be opened; one that lasted, or was unplugged, is tried at once.

#include "input/OpenRetries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Zuvion;

namespace {

// How long the receiver must wait after its close before it may be tried
// again, or -1 when it may be tried at once; probed in 1 ms steps.
int64_t waitAfterClose(OpenRetries& retries, ManualClock& clock, const std::string& name, int64_t openMs) {
    retries.closed(name, openMs);
    const int64_t start = clock.nowMs();
    if (retries.mayTry(name))
        return -1;
    while (!retries.mayTry(name))
        clock.advanceMs(1);
    return clock.nowMs() - start;
}

} // namespace

TEST(OpenRetries, AReceiverLostBeforeItSettledWaitsLongerEachTimeAndOneThatLastedIsTriedAtOnce) {
    ManualClock clock{5000};
    OpenRetries retries("Stream", clock);
    retries.listed({"a", "b"});

    // Lost at once, again and again: 1 s, doubling up to 4 s.
    const int64_t first = OpenRetries::FIRST_BACKOFF_MS;
    for (const int64_t expected :
         {first, 2 * first, OpenRetries::MAX_BACKOFF_MS, OpenRetries::MAX_BACKOFF_MS})
        EXPECT_EQ(waitAfterClose(retries, clock, "a", 0), expected);
    EXPECT_TRUE(retries.said("a")) << "its later tries run quietly";
    EXPECT_EQ(waitAfterClose(retries, clock, "a", OpenRetries::SETTLED_MS - 1), OpenRetries::MAX_BACKOFF_MS)
        << "not yet settled";

    // Once it lasted, it is forgotten: tried at once, a later failure said again.
    EXPECT_EQ(waitAfterClose(retries, clock, "a", OpenRetries::SETTLED_MS), -1);
    EXPECT_FALSE(retries.said("a"));
    EXPECT_EQ(waitAfterClose(retries, clock, "a", 0), first) << "the back-off starts over";

    // One no longer listed was unplugged: no back-off waits for its return.
    retries.listed({"b"});
    EXPECT_EQ(waitAfterClose(retries, clock, "a", 0), -1);
}

TEST(OpenRetries, AClosedReceiverFreesOnesRefusedAsItsDuplicateButNotOnesThatFailed) {
    ManualClock clock{0};
    OpenRetries retries("Stream", clock);
    retries.listed({"open", "twin", "broken", "flaky"});
    retries.closed("flaky", 0);
    retries.duplicate("twin");
    retries.failed("broken", "cannot be opened");
    EXPECT_FALSE(retries.mayTry("twin"));

    // The open receiver goes, and a receiver lost at once goes too: only the
    // duplicate may open now, so that two receivers lost at once do not
    // free each other's back-off.
    retries.closed("open", OpenRetries::SETTLED_MS);
    retries.closed("flaky", 0);
    EXPECT_TRUE(retries.mayTry("twin"));
    EXPECT_FALSE(retries.mayTry("broken"));
    EXPECT_FALSE(retries.mayTry("flaky"));
}

TEST(OpenRetries, OthersComingAndGoingLeaveAFailedReceiversWaitAndItsOwnReturnEndsIt) {
    ManualClock clock{0};
    OpenRetries retries("Stream", clock);
    retries.listed({"flaky", "broken", "neighbour"});
    retries.closed("flaky", 0);
    retries.failed("broken", "cannot be opened");

    // The neighbour leaves, another receiver arrives, the order changes.
    const std::vector<std::vector<std::string>> lists = {
        {"flaky", "broken"}, {"flaky", "broken", "new"}, {"broken", "new", "flaky", "neighbour"}};
    for (const auto& names : lists) {
        retries.listed(names);
        EXPECT_FALSE(retries.mayTry("flaky")) << names.size();
        EXPECT_FALSE(retries.mayTry("broken")) << names.size();
    }
    // The wait ends when it would have, and the next one is longer still.
    clock.advanceMs(OpenRetries::FIRST_BACKOFF_MS);
    EXPECT_TRUE(retries.mayTry("flaky"));
    EXPECT_EQ(waitAfterClose(retries, clock, "flaky", 0), 2 * OpenRetries::FIRST_BACKOFF_MS);

    // Unplugged and plugged in again: tried at once, its failure said anew.
    retries.listed({"broken"});
    retries.listed({"broken", "flaky"});
    EXPECT_TRUE(retries.mayTry("flaky"));
    EXPECT_FALSE(retries.said("flaky"));

    // Receivers known by their place: any new list may put another receiver
    // in a failed one's place.
    const std::string second = OpenRetries::indexName(1);
    retries.listed({OpenRetries::indexName(0), second});
    retries.failed(second, "cannot be opened");
    retries.listed({OpenRetries::indexName(0), second, OpenRetries::indexName(2)});
    EXPECT_TRUE(retries.mayTry(second));
}
