// The eye-movement core on signals whose truth is known: F7 and F8 of
// synthetic recordings (and a few hand-made traces), upsampled as the
// horizontal-eye detection does, 8 samples an epoch.
#include "detection/facior/EyeMovementCore.h"
#include "detection/facior/FaciorDetectorUtilities.h"
#include "input/ChannelTypes.h"
#include "tools/SyntheticEyes.h"

#include "support/SyntheticTraces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>
#include <vector>

using namespace Zuvion;
using namespace Zuvion::Synthetic;

namespace {

constexpr int EPOCH = 8;
constexpr double EPOCH_SECONDS = EPOCH / 128.0;

// The Consumer defaults, as the detection hands them over.
struct Settings {
    float gradient = 8.5f, height = 115, correlation = -0.2f;
    int timeSpan = 1024;
    float noise = 20;
};

struct Traces {
    std::vector<double> f7, f8; // microvolts at 128 Hz
};

Traces tracesOf(const Plan& plan) {
    const Recording r = generate(plan);
    return {ZuvTest::trace(r, F7), ZuvTest::trace(r, F8)};
}

// The core's answer for every epoch; between epochs, act(epoch index) may
// reach into the core.
template <typename Act>
std::vector<int> run(EyeMovementCore& core, const Traces& t, const Settings& s, Act act) {
    core.setUp(256, 2, 16);
    Interpolator2x twice(2);
    Matrix<double> epoch(2, EPOCH), up(2, 2 * EPOCH);
    std::vector<int> positions;
    for (size_t e = 0; (e + 1) * EPOCH <= t.f7.size(); ++e) {
        for (unsigned c = 0; c < EPOCH; ++c) {
            epoch(0, c) = t.f7[e * EPOCH + c];
            epoch(1, c) = t.f8[e * EPOCH + c];
        }
        int guard = 1;
        twice.process(guard, epoch, up);
        act(positions.size());
        positions.push_back(
            core.step(&up(0, 0), 2 * EPOCH, s.gradient, s.height, s.correlation, s.timeSpan, s.noise));
    }
    return positions;
}

std::vector<int> run(EyeMovementCore& core, const Traces& t, const Settings& s = {}) {
    return run(core, t, s, [](size_t) {});
}

// The position at second t.
int at(const std::vector<int>& positions, double t) {
    return positions.at(static_cast<size_t>(t / EPOCH_SECONDS));
}

int changes(const std::vector<int>& positions) {
    int n = 0;
    for (size_t i = 1; i < positions.size(); ++i)
        n += positions[i] != positions[i - 1];
    return n;
}

TEST(EogStepCore, LookLeftAndRightAreOpposedStepsOfF7AndF8) {
    EogStepCore core;
    const std::vector<int> p = run(core, tracesOf(eyeMovementPlan(20, 11)));
    for (const double cycle : {0.0, 10.0}) {
        EXPECT_EQ(at(p, cycle + 0.9), 0);
        EXPECT_EQ(at(p, cycle + 1.3), EyeMovementCore::LOOK_LEFT) << cycle;
        EXPECT_EQ(at(p, cycle + 2.9), EyeMovementCore::LOOK_LEFT);
        EXPECT_EQ(at(p, cycle + 3.3), 0) << "the return";
        EXPECT_EQ(at(p, cycle + 5.8), EyeMovementCore::LOOK_RIGHT) << cycle;
        EXPECT_EQ(at(p, cycle + 7.8), 0);
    }
    EXPECT_EQ(changes(p), 8) << "the blinks between the looks change nothing";
}

TEST(EogStepCore, StepsOfOneChannelOrOfBothTogetherAreNoLook) {
    // A blink moves both channels the same way; so does a common step. A
    // step of F7 alone (a lifted electrode, a wink) does not move F8.
    EogStepCore core;
    EXPECT_EQ(changes(run(core, tracesOf(blinkOnlyPlan(30, 12)))), 0);

    std::mt19937 random(5);
    std::normal_distribution<double> noise(0, 2);
    for (const double f8Share : {1.0, 0.0}) {
        Traces t;
        for (int i = 0; i < 4 * 128; ++i) {
            // 160 microvolts over 60 ms from 2 s on, with a raised-cosine edge.
            const double u = std::clamp((i - 256) / 7.68, 0.0, 1.0);
            const double step = 160 * (0.5 - 0.5 * std::cos(M_PI * u));
            t.f7.push_back(4200 + step + noise(random));
            t.f8.push_back(4200 + f8Share * step + noise(random));
        }
        const std::vector<int> p = run(core, t);
        EXPECT_EQ(changes(p), 0) << "F8 share " << f8Share;
        // Mirrored, the same step is a look.
        for (int i = 0; i < 4 * 128; ++i)
            t.f8[static_cast<size_t>(i)] = 8400 - t.f7[static_cast<size_t>(i)];
        EXPECT_EQ(at(run(core, t), 2.5), EyeMovementCore::LOOK_LEFT);
    }
}

TEST(EogStepCore, ThresholdsDecide) {
    const Traces looks = tracesOf(eyeMovementPlan(10, 13));
    EogStepCore core;
    struct Case {
        const char* what;
        Settings settings;
    };
    Settings noisy, tall, steep, uncorrelated;
    noisy.noise = -5;  // quieter than the background's own resting noise
    tall.height = 300; // the looks are 160 microvolts of F7 - F8
    steep.gradient = 40;
    uncorrelated.correlation = -1;
    for (const Case& c : {Case{"noise", noisy}, Case{"height", tall}, Case{"gradient", steep},
                          Case{"correlation", uncorrelated}})
        EXPECT_EQ(changes(run(core, looks, c.settings)), 0) << c.what;
    EXPECT_EQ(changes(run(core, looks)), 4) << "and with the defaults the two looks come and go";
}

// F7 and F8 with white noise of the given size at 128 Hz (and from second
// burstFrom to burstTo, of burst), and opposed raised-cosine steps of F7 - F8
// (+ a look left, - a look right) of 160 microvolts over 60 ms.
Traces steps(double seconds, const std::vector<std::pair<double, double>>& at, double noise, unsigned seed,
             double burstFrom = 1e9, double burst = 0, double burstTo = 1e9) {
    std::mt19937 random(seed);
    std::normal_distribution<double> unit(0, 1);
    Traces t;
    for (int i = 0; i < seconds * 128; ++i) {
        const double time = i / 128.0;
        double level = 0;
        for (const auto& [start, sign] : at)
            level += sign * 80 * (0.5 - 0.5 * std::cos(M_PI * std::clamp((time - start) / 0.06, 0.0, 1.0)));
        const double size = time >= burstFrom && time < burstTo ? burst : noise;
        t.f7.push_back(4200 + level + size * unit(random));
        t.f8.push_back(4200 - level + size * unit(random));
    }
    return t;
}

TEST(EogStepCore, NoiseCountsAboveTheHeadsOwnRestingLevel) {
    // Real scalp EEG carries 20 to 25 microvolts of such noise at F7 and F8
    // all the time: a look on it is still a look, and its return no look.
    EogStepCore core;
    for (const unsigned seed : {1u, 2u, 3u}) {
        const std::vector<int> p = run(core, steps(20, {{12, +1}, {14, -1}, {16, -1}}, 25, seed));
        EXPECT_EQ(at(p, 12.5), EyeMovementCore::LOOK_LEFT) << seed;
        EXPECT_EQ(at(p, 14.5), 0) << seed;
        EXPECT_EQ(at(p, 16.5), EyeMovementCore::LOOK_RIGHT) << seed;
        EXPECT_EQ(changes(p), 3) << seed;
    }
    // A burst far above the resting level refuses the looks under it.
    const std::vector<int> p = run(core, steps(20, {{12, +1}, {14, -1}, {16, -1}}, 4, 4, 11, 60));
    EXPECT_EQ(changes(p), 0);
}

TEST(EogStepCore, TheReturnOfALookRefusedUnderABurstIsNoLook) {
    // A look left under a burst of muscle activity, its return half a
    // second later on a quiet signal, and a look right at 15 s.
    EogStepCore core;
    for (const unsigned seed : {7u, 8u, 9u}) {
        const std::vector<int> p =
            run(core, steps(20, {{12, +1}, {12.6, -1}, {15, -1}}, 2, seed, 11.8, 60, 12.3));
        EXPECT_EQ(at(p, 12.3), 0) << seed;
        EXPECT_EQ(at(p, 13.0), 0) << "the return, seed " << seed;
        EXPECT_EQ(at(p, 15.5), EyeMovementCore::LOOK_RIGHT) << seed;
    }
}

TEST(EogStepCore, AReturnMissedLongAgoLeavesTheNextLookTheOtherWay) {
    // A look left recentred by a blink at 2 s, the eyes drifting back
    // without a step, and a look right at 10 s.
    Traces t = steps(14, {{1, +1}, {10, -1}}, 2, 6);
    for (size_t i = 0; i < t.f7.size(); ++i) {
        const double back = 80 * std::clamp((i / 128.0 - 3) / 4, 0.0, 1.0);
        t.f7[i] -= back;
        t.f8[i] += back;
    }
    EogStepCore core;
    const std::vector<int> p = run(core, t, Settings{}, [&](size_t epoch) {
        if (epoch == static_cast<size_t>(2.0 / EPOCH_SECONDS))
            core.reset();
    });
    EXPECT_EQ(at(p, 1.5), EyeMovementCore::LOOK_LEFT);
    EXPECT_EQ(at(p, 5.0), 0);
    EXPECT_EQ(at(p, 10.5), EyeMovementCore::LOOK_RIGHT);
}

TEST(EogStepCore, ALookIsHeldForTheTimeSpanAndItsLateReturnIsNoLook) {
    EogStepCore core;
    Settings oneSecond;
    oneSecond.timeSpan = 256;
    const std::vector<int> p = run(core, tracesOf(eyeMovementPlan(10, 14, 3.0)), oneSecond);
    EXPECT_EQ(at(p, 1.5), EyeMovementCore::LOOK_LEFT);
    EXPECT_EQ(at(p, 2.3), 0) << "released after the span";
    EXPECT_EQ(at(p, 4.3), 0) << "the eyes' return at 4 s is no look right";
    EXPECT_EQ(at(p, 6.0), EyeMovementCore::LOOK_RIGHT) << "the next look counts";
    EXPECT_EQ(changes(p), 4);
}

TEST(EogStepCore, ResetRecentresAndTheReturnThatFollowsIsNoLook) {
    EogStepCore core;
    const double resetAt = 2.0;
    const std::vector<int> p = run(core, tracesOf(eyeMovementPlan(10, 15)), Settings{}, [&](size_t epoch) {
        if (epoch == static_cast<size_t>(resetAt / EPOCH_SECONDS))
            core.reset();
    });
    EXPECT_EQ(at(p, 1.5), EyeMovementCore::LOOK_LEFT);
    EXPECT_EQ(at(p, resetAt), 0);
    EXPECT_EQ(at(p, 3.5), 0) << "the return of the recentred look";
    EXPECT_EQ(at(p, 6.0), EyeMovementCore::LOOK_RIGHT);
}

TEST(EogStepCore, RefusesToRunWithoutAUsableSetUp) {
    EogStepCore core;
    const double samples[4] = {};
    EXPECT_THROW(core.step(samples, 2, 1, 1, 0, 10, 10), std::invalid_argument);
    EXPECT_THROW(core.setUp(0, 2, 16), std::invalid_argument);
    EXPECT_THROW(core.setUp(256, 1, 16), std::invalid_argument);
    EXPECT_THROW(core.setUp(256, 2, 0), std::invalid_argument);
    core.setUp(256, 2, 16);
    EXPECT_EQ(core.window(), 41);
    EXPECT_THROW(core.step(nullptr, 2, 1, 1, 0, 10, 10), std::invalid_argument);
    EXPECT_EQ(core.step(samples, 2, 1, 1, 0, 10, 10), 0);
    EXPECT_EQ(core.step(samples, 0, 1, 1, 0, 10, 10), 0) << "an empty epoch";
}

} // namespace
