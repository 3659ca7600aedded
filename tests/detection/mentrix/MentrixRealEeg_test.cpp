// The Mentrix skill rating on real EEG (tests/data/real-eeg): a run plays
// as recorded, and inside its push stretches the beta band (13-22 Hz) of F3,
// F4, FC5 and FC6 is raised by a given number of decibels, the way a user's
// push would change it. Neutral is trained on the unchanged signal, push on
// the raised one, twice each, through the detection's set-parameter
// requests; then held-out push and neutral stretches are watched.

#include "detection/DetectionHarness.h"
#include "input/ChannelTypes.h"
#include "support/MentrixUser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace Zuvion;
using ZuvTest::MentrixUser;

namespace {

constexpr int NEUTRAL = 1, PUSH = 2;
constexpr double STRETCH = 10.0; // seconds of one trial or held-out stretch
constexpr double PI = 3.14159265358979323846;

// The run's 14 electrodes as counts, one series per channel type.
std::map<int, std::vector<double>> realCounts(const char* run) {
    const Synthetic::SampleBlocks data =
        ZuvTest::dataFileBlocks(std::string(ZUV_TEST_DATA_DIR) + "/real-eeg/" + run + ".csv");
    std::map<int, std::vector<double>> counts;
    for (const auto& block : data.blocks)
        for (unsigned int r = 0; r < block.rows(); ++r)
            if (std::find(Synthetic::ELECTRODES.begin(), Synthetic::ELECTRODES.end(), data.channels[r]) !=
                Synthetic::ELECTRODES.end())
                for (unsigned int c = 0; c < block.cols(); ++c)
                    counts[data.channels[r]].push_back(block(r, c) / RECEIVER_EEG_SCALE);
    return counts;
}

// The 13-22 Hz part of a series: a 129-tap windowed-sinc band-pass applied
// without delay (each output centred on its input).
std::vector<double> betaOf(const std::vector<double>& x) {
    constexpr int HALF = 64;
    std::vector<double> h(2 * HALF + 1);
    for (int k = -HALF; k <= HALF; ++k) {
        auto lowPass = [k](double hz) {
            const double f = hz / MentrixUser::RATE;
            return k == 0 ? 2 * f : std::sin(2 * PI * f * k) / (PI * k);
        };
        const double window = 0.54 + 0.46 * std::cos(PI * k / HALF);
        h[static_cast<size_t>(k + HALF)] = (lowPass(22.0) - lowPass(13.0)) * window;
    }
    std::vector<double> y(x.size());
    const long n = static_cast<long>(x.size());
    for (long i = 0; i < n; ++i) {
        double sum = 0;
        for (int k = -HALF; k <= HALF; ++k) {
            const long at = std::min(std::max(i - k, 0L), n - 1);
            sum += h[static_cast<size_t>(k + HALF)] * x[static_cast<size_t>(at)];
        }
        y[static_cast<size_t>(i)] = sum;
    }
    return y;
}

// The run as a recording whose push stretches (each [start, start + 10 s))
// carry the raised beta, with 0.25-s ramps at their edges.
Synthetic::Recording realSession(const char* run, const std::vector<double>& pushStarts, double decibels) {
    const std::map<int, std::vector<double>> counts = realCounts(run);
    const size_t samples = counts.begin()->second.size();
    Synthetic::Plan plan;
    plan.seconds = static_cast<double>(samples) / MentrixUser::RATE;
    Synthetic::Recording recording = Synthetic::generate(plan);
    std::vector<double> gain(samples, 0.0);
    for (size_t i = 0; i < samples; ++i) {
        const double t = static_cast<double>(i) / MentrixUser::RATE;
        for (const double start : pushStarts) {
            const double inside = std::min(t - start, start + STRETCH - t);
            if (inside > 0)
                gain[i] = std::max(gain[i], std::min(inside / 0.25, 1.0));
        }
    }
    const double extra = std::pow(10.0, decibels / 20.0) - 1.0;
    for (const auto& [electrode, series] : counts) {
        const bool raised = electrode == F3 || electrode == F4 || electrode == FC5 || electrode == FC6;
        const std::vector<double> beta = raised ? betaOf(series) : std::vector<double>();
        const size_t slot = Synthetic::packetSlotOf(electrode);
        for (size_t i = 0; i < samples && i < recording.samples.size(); ++i) {
            const double v = series[i] + (raised ? gain[i] * extra * beta[i] : 0.0);
            recording.samples[i].values[slot] =
                static_cast<int>(std::lround(std::min(std::max(v, 0.0), 16383.0)));
        }
    }
    return recording;
}

struct Watched {
    int epochs = 0, push = 0; // push: shown with a power above 0
};

// What the state shows on every epoch of [start + 2 s, end): the feature
// window and the scoring's smoothing settle in the first two seconds.
Watched watch(MentrixUser& user, double start, double end) {
    user.playTo(start + 2.0);
    Watched watched;
    while (user.now() < end - 1e-9 && !user.finished()) {
        user.playTo(user.now() + MentrixUser::EPOCH_SECONDS);
        ++watched.epochs;
        watched.push += ZS_MentrixGetCurrentAction(&user.state()) == PUSH &&
                        ZS_MentrixGetCurrentActionPower(&user.state()) > 0.0f;
    }
    return watched;
}

struct Outcome {
    double rating;       // overall skill rating after the second push training, 0..1
    double pushShown;    // share of held-out push epochs showing push
    double neutralShown; // share of held-out neutral epochs showing no push
};

// Neutral at 0 s, push at 10 s, neutral at 20 s and push at 30 s are
// trained; held-out push and neutral stretches follow in turn up to 120 s.
Outcome playSession(const char* run, double decibels) {
    MentrixUser user(realSession(run, {10, 30, 40, 60, 80, 100}, decibels));
    EXPECT_EQ(user.request("activeActions", PUSH), 0);
    EXPECT_EQ(user.request("rebuildSignature", 1), 0);
    for (const auto& [start, action] :
         std::vector<std::pair<double, int>>{{0, NEUTRAL}, {10, PUSH}, {20, NEUTRAL}, {30, PUSH}}) {
        user.playTo(start);
        EXPECT_EQ(user.train(action).back(), ZE_MENTRIX_TRAINING_COMPLETED) << run << " at " << start;
    }
    Outcome out{user.stored("overallSkillRating"), 0, 0};
    Watched push, neutral;
    for (double start = 40; start < 120; start += 2 * STRETCH) {
        const Watched p = watch(user, start, start + STRETCH);
        const Watched n = watch(user, start + STRETCH, start + 2 * STRETCH);
        push.epochs += p.epochs;
        push.push += p.push;
        neutral.epochs += n.epochs;
        neutral.push += n.push;
    }
    out.pushShown = static_cast<double>(push.push) / push.epochs;
    out.neutralShown = 1.0 - static_cast<double>(neutral.push) / neutral.epochs;
    std::printf(
        "%s, push +%.0f dB: overall skill rating %.3f; held out, push shown %.2f, neutral shown %.2f\n", run,
        decibels, out.rating, out.pushShown, out.neutralShown);
    return out;
}

class MentrixRealEeg : public ::testing::TestWithParam<const char*> {};

TEST_P(MentrixRealEeg, AClearWellDetectedChangeRatesClearlyAboveABarelyDetectedOne) {
    // +9 dB: push shown in most held-out push time, never in neutral time.
    const Outcome clear = playSession(GetParam(), 9.0);
    EXPECT_GE(clear.pushShown, 0.6);
    EXPECT_GE(clear.neutralShown, 0.95);
    // +1 dB: too small a change to tell from these heads' own variation
    // after two trainings of each.
    const Outcome barely = playSession(GetParam(), 1.0);
    // The first push training has no signature to measure against and
    // counts 0, so two trainings rate at most half of what the second shows.
    EXPECT_GE(clear.rating, 0.2);
    EXPECT_LE(barely.rating, 0.05);
}

INSTANTIATE_TEST_SUITE_P(Runs, MentrixRealEeg, ::testing::Values("S001R03", "S001R04"));

} // namespace
