// The eye-blink core on signals whose truth is known: AF3 and AF4 of
// synthetic recordings, upsampled as the eye-blink detection does, 4 samples
// an epoch, with the consumer detection's default thresholds.
#include "detection/facior/EyeblinkCore.h"
#include "detection/facior/FaciorDetectorUtilities.h"
#include "input/ChannelTypes.h"
#include "tools/SyntheticEyes.h"

#include "support/SyntheticTraces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <vector>

using namespace Zuvion;
using namespace Zuvion::Synthetic;

namespace {

constexpr unsigned EPOCH = 4;
constexpr double EPOCH_SECONDS = EPOCH / 128.0;
// A blink must close the eyes within this of its onset.
constexpr double CLOSE_WITHIN = 0.2;

EyeblinkThresholds consumerDefaults() {
    EyeblinkThresholds t;
    t.gradient = 22;
    t.height = 80;
    t.correlation = 0.4f;
    t.time = 0.1f;
    t.noise = 80;
    return t;
}

// The core's answer for every epoch of AF3 and AF4.
std::vector<int> run(const Plan& plan, const EyeblinkThresholds& t = consumerDefaults()) {
    const Recording r = generate(plan);
    const std::vector<double> af3 = ZuvTest::trace(r, AF3), af4 = ZuvTest::trace(r, AF4);
    EogBlinkCore core;
    Interpolator2x twice(2);
    Matrix<double> epoch(2, EPOCH), up(2, 2 * EPOCH);
    std::vector<int> answers;
    for (size_t e = 0; (e + 1) * EPOCH <= af3.size(); ++e) {
        for (unsigned c = 0; c < EPOCH; ++c) {
            epoch(0, c) = af3[e * EPOCH + c];
            epoch(1, c) = af4[e * EPOCH + c];
        }
        int guard = 1;
        twice.process(guard, epoch, up);
        answers.push_back(core.step(&up(0, 0), 2 * EPOCH, t, 256));
    }
    return answers;
}

// The first epoch of each closure (its start in seconds) and its length.
struct Closure {
    double start, seconds;
};
std::vector<Closure> closures(const std::vector<int>& answers) {
    std::vector<Closure> out;
    for (size_t i = 0; i < answers.size(); ++i) {
        if (answers[i] != EyeblinkCore::CLOSED || (i > 0 && answers[i - 1] == EyeblinkCore::CLOSED))
            continue;
        size_t end = i;
        while (end < answers.size() && answers[end] == EyeblinkCore::CLOSED)
            ++end;
        out.push_back({static_cast<double>(i) * EPOCH_SECONDS, static_cast<double>(end - i) * EPOCH_SECONDS});
    }
    return out;
}

class EyeblinkCoreOnBackgrounds : public ::testing::TestWithParam<EyeBackground> {};

TEST_P(EyeblinkCoreOnBackgrounds, EveryBlinkClosesTheEyesOnceAndNoWinkDoes) {
    const Plan plan = eyelidPlan(150, 4150, GetParam());
    const std::vector<Closure> found = closures(run(plan));
    int blinks = 0, caught = 0, winks = 0;
    double delay = 0, longest = 0;
    size_t matched = 0;
    for (const Event& ev : plan.events) {
        if (ev.kind != EventKind::Blink) {
            ++winks;
            continue;
        }
        ++blinks;
        for (const Closure& c : found)
            if (c.start >= ev.start && c.start <= ev.start + CLOSE_WITHIN) {
                ++caught;
                ++matched;
                delay += c.start - ev.start;
                longest = std::max(longest, c.start - ev.start);
                // Closed about as long as the lid is down, never less than
                // the time threshold.
                EXPECT_GE(c.seconds, 0.1) << ev.start;
                EXPECT_LE(c.seconds, ev.duration + 2 * EPOCH_SECONDS) << ev.start;
                break;
            }
    }
    EXPECT_EQ(caught, blinks);
    EXPECT_EQ(found.size(), matched) << "the eyes closed outside the blinks (at a wink or in between)";
    EXPECT_GT(winks, 30);
    std::printf("blinks closed %d/%d (mean delay %.3f s, at most %.3f s), %d winks, %zu closures in all\n",
                caught, blinks, caught ? delay / caught : 0.0, longest, winks, found.size());
}

TEST_P(EyeblinkCoreOnBackgrounds, LooksExpressionsMuscleBurstsAndTheBackgroundCloseNothing) {
    Plan looks = eyeBackgroundPlan(120, 4151, GetParam());
    for (double t = 1.5; t + 2 < 120; t += 3.0)
        looks.events.push_back({std::fmod(t, 6.0) < 3 ? EventKind::LookLeft : EventKind::LookRight, t,
                                1.0 + std::fmod(t, 1.0), 110, -1});
    for (const Plan& plan :
         {looks, eyeBackgroundPlan(60, 4152, GetParam()), eyeDistractorPlan(150, 4154, GetParam())}) {
        const std::vector<Closure> found = closures(run(plan));
        for (const Closure& c : found)
            ADD_FAILURE() << "closed at " << c.start;
    }
}

INSTANTIATE_TEST_SUITE_P(Backgrounds, EyeblinkCoreOnBackgrounds,
                         ::testing::Values(EyeBackground::Facial, EyeBackground::Resting),
                         [](const auto& info) {
                             return info.param == EyeBackground::Facial ? "Facial" : "Resting";
                         });

TEST(EyeblinkCore, NothingIsDecidedAboveTheNoiseThreshold) {
    const Plan plan = eyelidPlan(60, 4153, EyeBackground::Resting, true, false);
    EyeblinkThresholds quiet = consumerDefaults();
    EXPECT_FALSE(closures(run(plan, quiet)).empty());
    quiet.noise = 0.5f; // below the background's own noise
    EXPECT_TRUE(closures(run(plan, quiet)).empty());
}

TEST(EyeblinkCore, AHeldStepOfTheElectrodesOpensAfterTwoSeconds) {
    // Both electrodes rise by 150 microvolts over 0.16 s from 2 s on and stay
    // there: closed at the rise, open again once the longest closure passed.
    EogBlinkCore core;
    std::vector<double> samples(16);
    std::vector<int> answers;
    for (int e = 0; e < 256; ++e) {
        for (int c = 0; c < 8; ++c) {
            const double n = e * 8 + c - 512;
            samples[static_cast<size_t>(c)] = samples[static_cast<size_t>(8 + c)] =
                150.0 * std::clamp(n / 40.0, 0.0, 1.0);
        }
        answers.push_back(core.step(samples.data(), 8, consumerDefaults(), 256));
    }
    const std::vector<Closure> found = closures(answers);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NEAR(found[0].start, 2.0, 0.1);
    EXPECT_NEAR(found[0].seconds, EogBlinkCore::LONGEST_CLOSURE_SECONDS, 2 * EPOCH_SECONDS);
}

TEST(EyeblinkCore, RefusesWhatItCannotRead) {
    EogBlinkCore core;
    const double samples[16] = {};
    EXPECT_THROW(core.step(nullptr, 8, consumerDefaults(), 256), std::invalid_argument);
    EXPECT_THROW(core.step(samples, -1, consumerDefaults(), 256), std::invalid_argument);
    EXPECT_THROW(core.step(samples, 8, consumerDefaults(), 0), std::invalid_argument);
    EXPECT_THROW(core.step(samples, 8, consumerDefaults(), NAN), std::invalid_argument);
    EXPECT_EQ(core.step(samples, 0, consumerDefaults(), 256), EyeblinkCore::OPEN);
}

} // namespace
