#include "input/LogLimiter.h"

#include <gtest/gtest.h>

using namespace Zuvion;

TEST(LogLimiter, AllowsABurstPerIntervalAndCountsTheRest) {
    ManualClock clock(1000);
    LogLimiter limiter(2, 5000, clock);
    EXPECT_TRUE(limiter.allow());
    EXPECT_TRUE(limiter.allow());
    EXPECT_FALSE(limiter.allow());
    EXPECT_FALSE(limiter.allow());
    clock.advanceMs(4999);
    EXPECT_FALSE(limiter.allow());
    EXPECT_EQ(limiter.takeSuppressed(), 3);
    EXPECT_EQ(limiter.takeSuppressed(), 0);
    clock.advanceMs(1);
    EXPECT_TRUE(limiter.allow());
}
