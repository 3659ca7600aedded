#include "foundation/Stopwatch.h"
#include "foundation/ZuvThread.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace Zuvion;
using Clock = std::chrono::steady_clock;

namespace {
double msSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}
} // namespace

TEST(Stopwatch, MeasuresFromTheLastStart) {
    const auto outer = Clock::now();
    Stopwatch w;
    const double fresh = w.elapsedMs();
    EXPECT_GE(fresh, 0.0);
    EXPECT_LE(fresh, msSince(outer));

    const auto started = Clock::now();
    w.start();
    ZuvThread::sleep(50);
    const double first = w.elapsedMs();
    const double second = w.elapsedMs();
    EXPECT_GE(first, 50.0);
    EXPECT_LE(first, msSince(started) + 1.0);
    EXPECT_GE(second, first);
}

TEST(Stopwatch, LapReturnsTheTimeSoFarAndRestarts) {
    Stopwatch w;
    w.start();
    ZuvThread::sleep(30);
    const auto beforeLap = Clock::now();
    const double lap = w.lap();
    const double afterLap = w.elapsedMs();
    EXPECT_GE(lap, 30.0);
    EXPECT_LE(afterLap, msSince(beforeLap));
}

TEST(Stopwatch, EarlierStopHasNoLastingEffect) {
    Stopwatch w;
    w.start();
    w.stop();
    ZuvThread::sleep(20);
    EXPECT_GE(w.elapsedMs(), 20.0);
}

TEST(Stopwatch, CopiesShareTheTimer) {
    Stopwatch a;
    Stopwatch b = a;
    a.start();
    ZuvThread::sleep(20);
    const auto restarted = Clock::now();
    b.start(); // restarts the shared timer
    EXPECT_LE(a.elapsedMs(), msSince(restarted) + 1.0);
}
