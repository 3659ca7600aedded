#include "composer/mediator/WeightedMovingAverage.h"

#include <gtest/gtest.h>

#include <cmath>

using Zuvion::Composer::WeightedMovingAverage;

TEST(WeightedMovingAverage, WeightsFallLinearlyAndSumToNPlusOneOverN) {
    WeightedMovingAverage average(30, 0.5f);
    const int n = average.size();
    ASSERT_EQ(n, 120);
    EXPECT_FLOAT_EQ(average.weight(0), 2.0f / n);
    EXPECT_FLOAT_EQ(average.weight(n - 1), 2.0f / (n * n));
    double sum = 0.0;
    for (int k = 0; k < n; ++k) {
        sum += average.weight(k);
        if (k > 0) {
            EXPECT_LT(average.weight(k), average.weight(k - 1));
        }
    }
    EXPECT_NEAR(sum, (n + 1.0) / n, 1e-5);
}

// A constant input fills the ring; the average approaches v (n + 1) / n and
// never passes it. With a step of one slot per add the first add gives the
// newest weight alone.
TEST(WeightedMovingAverage, AConstantValueRisesTowardItsWeightedTotal) {
    WeightedMovingAverage average(30, 0.5f);
    const int n = average.size();
    const float v = 0.8f;
    EXPECT_FLOAT_EQ(average.add(v, 0.5f), v * 2.0f / n);
    float previous = 0.0f;
    float last = 0.0f;
    for (int i = 0; i < 2 * n; ++i) {
        last = average.add(v, 0.5f);
        EXPECT_GE(last, previous - 1e-6f);
        previous = last;
    }
    EXPECT_NEAR(last, v * (n + 1.0f) / n, 1e-4);
}

// An interval of 1 s is two slots: the skipped slot takes the previous
// value, so a constant value gives the same result as half-second adds.
TEST(WeightedMovingAverage, AOneSecondIntervalFillsTheSkippedSlot) {
    WeightedMovingAverage halves(30, 0.5f);
    WeightedMovingAverage wholes(30, 0.5f);
    float half = 0.0f;
    float whole = 0.0f;
    for (int i = 0; i < 300; ++i) {
        half = halves.add(0.6f, 0.5f);
        half = halves.add(0.6f, 0.5f);
        whole = wholes.add(0.6f, 1.0f);
    }
    EXPECT_NEAR(whole, half, 1e-5);
    EXPECT_NEAR(whole, 0.6f * 121.0f / 120.0f, 1e-4);
    // Right after a change the skipped slot still holds the old value.
    WeightedMovingAverage average(30, 0.5f);
    average.add(1.0f, 0.5f);
    const float afterJump = average.add(0.0f, 1.0f);
    EXPECT_NEAR(afterJump, 1.0f * average.weight(1) + 1.0f * average.weight(2), 1e-6);
}

// The default interval (0.25 s) is half a slot: two adds write one slot and
// the sum starts at the slot of the new whole position, which may still hold
// an older sample (here the empty slot 1, so the 0.5 counts one slot old).
TEST(WeightedMovingAverage, QuarterSecondAddsShareASlot) {
    WeightedMovingAverage average(30, 0.5f);
    EXPECT_FLOAT_EQ(average.add(1.0f, 0.25f), 1.0f * average.weight(0)); // slot 0, position 0.5
    EXPECT_FLOAT_EQ(average.add(0.5f, 0.25f), 0.5f * average.weight(1)); // slot 0 again, position 1
    EXPECT_FLOAT_EQ(average.position(), 1.0f);
    EXPECT_FLOAT_EQ(average.add(0.5f, 0.25f), 0.5f * average.weight(0) + 0.5f * average.weight(1));
}

TEST(WeightedMovingAverage, ClearEmptiesTheRingButKeepsThePosition) {
    WeightedMovingAverage average(30, 0.5f);
    for (int i = 0; i < 10; ++i)
        average.add(1.0f, 0.5f);
    const float position = average.position();
    average.clear();
    EXPECT_FLOAT_EQ(average.position(), position);
    EXPECT_FLOAT_EQ(average.lastValue(), 1.0f);
    // Only the new sample (and the slot it fills from the last value) count.
    EXPECT_FLOAT_EQ(average.add(0.0f, 0.5f), 0.0f);
}

TEST(WeightedMovingAverage, OddElapsedTimesNeitherCrashNorMoveBackwards) {
    WeightedMovingAverage average(30, 0.5f);
    average.add(1.0f, 0.5f);
    const float position = average.position();
    for (float elapsed : {-1.0f, NAN, INFINITY, 0.0f})
        EXPECT_TRUE(std::isfinite(average.add(1.0f, elapsed)));
    EXPECT_FLOAT_EQ(average.position(), position);
    // A huge gap leaves the previous value in every slot.
    const float result = average.add(1.0f, 1.0e7f);
    EXPECT_NEAR(result, 121.0f / 120.0f, 1e-4);
    // A step of 0 still gives a usable one-slot average.
    WeightedMovingAverage degenerate(30, 0.0f);
    EXPECT_EQ(degenerate.size(), 1);
    EXPECT_TRUE(std::isfinite(degenerate.add(1.0f, 0.25f)));
}
