// The mental states of the synthetic recordings: band-limited noise in the
// Mentrix bands, per-action band offsets inside segments, and the training
// session built from them.

#include "input/ChannelTypes.h"
#include "support/SyntheticTraces.h"
#include "tools/SyntheticRecording.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

using namespace Zuvion;
using namespace Zuvion::Synthetic;

namespace {

constexpr int PUSH = 2, PULL = 4;

using ZuvTest::trace;

double meanSquare(const std::vector<double>& x) {
    double sum = 0;
    for (const double v : x)
        sum += v * v;
    return sum / static_cast<double>(x.size());
}

// Power of the sine at f in x.
double powerAt(const std::vector<double>& x, double f) {
    return std::pow(ZuvTest::goertzel(x, f), 2);
}

Plan silentPlan(double seconds) {
    Plan plan;
    plan.seconds = seconds;
    plan.bands = {0, 0, 0, 0, 0};
    plan.noiseMicrovolts = 0;
    return plan;
}

} // namespace

TEST(MentalStates, BandNoiseHasItsPowerInsideItsBandAndVariesFromWindowToWindow) {
    Plan plan = silentPlan(64);
    plan.bandNoiseMicrovolts[1] = 5; // 8-12 Hz
    const Recording r = generate(plan);

    const std::vector<double> o1 = trace(r, O1, 0, 64);
    EXPECT_NEAR(meanSquare(o1), 25.0, 25.0 * 0.15);

    // A 16-s piece: bins 1/16 Hz apart.
    const std::vector<double> piece = trace(r, O1, 20, 36);
    double inside = 0, outside = 0;
    for (int k = 1; k < 16 * 64; ++k) {
        const double f = k / 16.0;
        (f >= 7.75 && f <= 12.25 ? inside : outside) += powerAt(piece, f);
    }
    EXPECT_GT(inside / (inside + outside), 0.98);

    // The power of 1-s windows spreads as that of real band noise does, and
    // the electrodes' noises are independent.
    double sum = 0, sumSquares = 0, cross = 0;
    const std::vector<double> o2 = trace(r, O2, 0, 64);
    for (int w = 0; w < 64; ++w) {
        const std::vector<double> window(o1.begin() + w * SAMPLE_RATE, o1.begin() + (w + 1) * SAMPLE_RATE);
        const double p = meanSquare(window);
        sum += p;
        sumSquares += p * p;
    }
    for (size_t i = 0; i < o1.size(); ++i)
        cross += o1[i] * o2[i];
    const double mean = sum / 64;
    const double spread = std::sqrt(sumSquares / 64 - mean * mean) / mean;
    EXPECT_GT(spread, 0.15);
    EXPECT_LT(spread, 0.8);
    EXPECT_LT(std::fabs(cross / static_cast<double>(o1.size())) / 25.0, 0.1);
}

TEST(MentalStates, OffsetsScaleTheirBandOnTheirElectrodeInsideTheActionsSegments) {
    // Sines only: delta stays out of every Mentrix band, alpha is in 8-12.
    Plan plan = silentPlan(12);
    plan.bands = {6, 0, 10, 0, 0};
    plan.mentalSegments = {{0, 4, 1}, {4, 4, PUSH}, {8, 4, PULL}};
    plan.actionOffsets[PUSH][O1][1] = 6;
    plan.actionOffsets[PULL][O1][1] = -6;
    const Recording r = generate(plan);

    const auto alpha = [&r](int electrode, double from) {
        const std::vector<double> x = trace(r, electrode, from, from + 2);
        return std::sqrt(powerAt(x, 9) + powerAt(x, 10) + powerAt(x, 11));
    };
    const double factor = std::pow(10.0, 6.0 / 20);
    EXPECT_NEAR(alpha(O1, 5) / alpha(O1, 1), factor, 0.02);
    EXPECT_NEAR(alpha(O1, 9) / alpha(O1, 1), 1 / factor, 0.02);
    EXPECT_NEAR(alpha(O2, 5) / alpha(O2, 1), 1.0, 0.02);
    const std::vector<double> quiet = trace(r, O1, 1, 3), pushed = trace(r, O1, 5, 7);
    // Delta untouched (at 1.5 Hz: the rounding to counts puts intermodulation of the alpha sines at 1 and 2
    // Hz).
    EXPECT_NEAR(powerAt(pushed, 1.5) / powerAt(quiet, 1.5), 1.0, 0.02);

    // Band noise follows the same offsets.
    Plan noisy = silentPlan(256);
    noisy.bandNoiseMicrovolts[1] = 4;
    noisy.mentalSegments = {{128, 128, PUSH}};
    noisy.actionOffsets[PUSH][O1][1] = 6;
    const Recording n = generate(noisy);
    EXPECT_NEAR(meanSquare(trace(n, O1, 129, 255)) / meanSquare(trace(n, O1, 1, 127)), 4.0, 4.0 * 0.2);
    EXPECT_NEAR(meanSquare(trace(n, O2, 129, 255)) / meanSquare(trace(n, O2, 1, 127)), 1.0, 0.2);
}

TEST(MentalStates, TruthListsBandNoiseOffsetsAndSegments) {
    Plan plan = silentPlan(2);
    plan.bandNoiseMicrovolts = {0, 2.5, 0, 0, 0, 0, 1};
    plan.mentalSegments = {{0, 1, 1}, {1, 0.5, PUSH}};
    plan.actionOffsets[PUSH][O2][1] = 6;
    plan.actionOffsets[PUSH][F3][6] = -3.5;
    const std::string truth = truthText(generate(plan));
    for (const char* line :
         {"\nbandNoise:4-7:0,8-12:2.5,13-17:0,18-22:0,23-26:0,27-30:0,31-57:1\n",
          "\noffset:action:2,electrode:F3,band:31-57,dB:-3.5\n",
          "\noffset:action:2,electrode:O2,band:8-12,dB:6\n",
          "\nsegment:start:0,duration:1,action:1\nsegment:start:1,duration:0.5,action:2\n"})
        EXPECT_NE(truth.find(line), std::string::npos) << line << truth;

    const std::string plain = truthText(generate(silentPlan(2)));
    for (const char* key : {"bandNoise:", "offset:", "segment:"})
        EXPECT_EQ(plain.find(key), std::string::npos) << key;
}

TEST(MentalStates, TrainingSessionHasTrialsThenHeldOutSegments) {
    const Plan plan = trainingSessionPlan({PUSH, PULL}, 2, 3);
    const std::vector<int> order = {1, PUSH, PULL, 1, PUSH, PULL, PULL, PUSH, 1};
    ASSERT_EQ(plan.mentalSegments.size(), order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(plan.mentalSegments[i].action, order[i]);
        EXPECT_EQ(plan.mentalSegments[i].start, 10.0 * static_cast<double>(i));
        EXPECT_EQ(plan.mentalSegments[i].duration, TRIAL_SECONDS);
    }
    EXPECT_EQ(plan.seconds, 90.0);
    EXPECT_TRUE(plan.events.empty());
    EXPECT_EQ(plan.actionOffsets.size(), 2u);
    EXPECT_EQ(plan.actionOffsets.at(PULL), trainingOffsets(PULL));
    for (const double noise : plan.bandNoiseMicrovolts)
        EXPECT_GT(noise, 0.0);

    for (const auto& [actions, trials] : std::vector<std::pair<std::vector<int>, int>>{
             {{3}, 1}, {{1}, 1}, {{16384}, 1}, {{PUSH, PUSH}, 1}, {{PUSH}, 0}})
        EXPECT_THROW(trainingSessionPlan(actions, trials), std::invalid_argument);
}

TEST(MentalStates, EveryActionRaisesItsOwnBandOnItsOwnPair) {
    const auto push = trainingOffsets(PUSH);
    ASSERT_EQ(push.size(), 2u);
    EXPECT_EQ(push.at(O1), (BandDecibels{0, 6, 0, 0, 0, 0, 0}));
    EXPECT_EQ(push.at(O2), (BandDecibels{0, 6, 0, 0, 0, 0, 0}));

    std::set<std::pair<std::set<int>, size_t>> seen;
    for (int bit = 1; bit < 14; ++bit) {
        std::set<int> electrodes;
        size_t band = 99;
        for (const auto& [electrode, decibels] : trainingOffsets(1 << bit)) {
            electrodes.insert(electrode);
            for (size_t b = 0; b < decibels.size(); ++b)
                if (decibels[b] != 0) {
                    EXPECT_EQ(decibels[b], 6.0);
                    band = b;
                }
        }
        EXPECT_EQ(electrodes.size(), 2u);
        EXPECT_TRUE(seen.insert({electrodes, band}).second) << "action " << (1 << bit);
    }
    EXPECT_THROW(trainingOffsets(1), std::invalid_argument);
}
