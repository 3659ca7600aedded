#include "foundation/MillisecondClock.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace Zuvion;

TEST(MillisecondClock, ProcessClockReadsTheSteadyClockInMilliseconds) {
    using namespace std::chrono;
    const auto before = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    const int64_t reading = processClock().nowMs();
    const auto after = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    EXPECT_GE(reading, before);
    EXPECT_LE(reading, after);
    EXPECT_LE(reading, processClock().nowMs());
}

TEST(MillisecondClock, ManualClockMovesOnlyWhenTold) {
    ManualClock clock(500);
    EXPECT_EQ(clock.nowMs(), 500);
    clock.advanceMs(20);
    EXPECT_EQ(clock.nowMs(), 520);
    clock.setMs(7);
    EXPECT_EQ(clock.nowMs(), 7);
}
