// The Moodra scores on real EEG, as a program sees them through the ZE_ API:
// the local engine plays each run of tests/data/real-eeg as fast as it reads
// (isofflinestreamon 1, isrealtime 0) and every state event is read. The
// figures of each score (its range and its share of time at 0 or 1) are
// printed for the record; the checks hold what must be true on any head.

#include "api/ZuvEngineApi.h"
#include "model/EngineEventTypes.h"
#include "model/state/ZuvState.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

const std::string REAL_EEG = std::string(ZUV_TEST_DATA_DIR) + "/real-eeg/";
constexpr double RUN_SECONDS = 125.0;
// The whole run must play within this wall-clock limit.
constexpr auto PLAY_LIMIT = std::chrono::minutes(4);

struct TimedState {
    float t; // seconds of data
    ZuvState state;
};

// Every state event of the run's one user, in arrival order; empty when the
// engine could not connect or the run did not end within the limit.
std::vector<TimedState> playThroughApi(const std::string& run) {
    ZuvTest::TempDir dir;
    ZuvTest::ScopedWorkingDir cwd{dir.path()};
    ZuvTest::writeFile(dir.file("zdk.cfg"),
                       "isofflinestreamon = 1\nisrealtime = 0\ndatafile = " + REAL_EEG + run + ".csv\n");
    std::vector<TimedState> states;
    if (ZE_EngineConnect() != 0)
        return states;
    ZuvEngineEventHandle event = ZE_ZuvEngineEventCreate();
    ZuvStateHandle state = ZS_Create();
    const auto until = std::chrono::steady_clock::now() + PLAY_LIMIT;
    bool ended = false;
    while (!ended && std::chrono::steady_clock::now() < until) {
        if (ZE_EngineGetNextEvent(event) != 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        const int type = ZE_ZuvEngineEventGetType(event);
        if (type == ZE_USER_REMOVED)
            ended = true;
        else if (type == ZE_STATE_UPDATED && ZE_ZuvEngineEventGetZuvState(event, state) == 0)
            states.push_back({state->timeFromStart, *state}); // samples / 128, not the API's real-rate time
    }
    ZS_Free(state);
    ZE_ZuvEngineEventFree(event);
    ZE_EngineDisconnect();
    if (!ended)
        states.clear();
    return states;
}

struct Figures {
    float low = INFINITY, high = -INFINITY, median = NAN; // median over time
    double atZero = 0, atOne = 0;                         // shares of the time
    bool allWithinZeroAndOne = true;
};

// From the first segment's end (0.5 s, before which no score was decided)
// to the run's end; a state holds from its time to the next state's.
template <typename Value> Figures figuresOf(const std::vector<TimedState>& states, Value value) {
    constexpr float FIRST_DECISION = 0.5f;
    Figures f;
    std::vector<std::pair<float, double>> held; // value, seconds
    double total = 0;
    for (size_t i = 0; i < states.size(); ++i) {
        const double next = i + 1 < states.size() ? states[i + 1].t : RUN_SECONDS;
        const float v = value(states[i].state);
        f.allWithinZeroAndOne = f.allWithinZeroAndOne && v >= 0.0f && v <= 1.0f;
        if (next <= FIRST_DECISION)
            continue;
        const double seconds = next - std::max(states[i].t, FIRST_DECISION);
        f.low = std::min(f.low, v);
        f.high = std::max(f.high, v);
        f.atZero += v == 0.0f ? seconds : 0;
        f.atOne += v == 1.0f ? seconds : 0;
        total += seconds;
        held.push_back({v, seconds});
    }
    if (total > 0) {
        f.atZero /= total;
        f.atOne /= total;
        std::sort(held.begin(), held.end());
        double sum = 0;
        for (const auto& [v, seconds] : held)
            if ((sum += seconds) >= total / 2) {
                f.median = v;
                break;
            }
    }
    return f;
}

class RealEegMoodra : public ::testing::TestWithParam<const char*> {};

TEST_P(RealEegMoodra, EveryScoreStaysWithinZeroAndOneAndTheMeditationFlagChangesOnlyWithASegment) {
    const std::vector<TimedState> states = playThroughApi(GetParam());
    ASSERT_GT(states.size(), 250u) << "the run did not play through the engine";
    EXPECT_GT(states.back().t, RUN_SECONDS - 1.0f);

    struct Score {
        const char* name;
        float (*value)(const ZuvState*);
    };
    const Score scores[] = {{"frustration", ZS_MoodraGetFrustrationScore},
                            {"meditation", ZS_MoodraGetMeditationScore},
                            {"engagement/boredom", ZS_MoodraGetEngagementBoredomScore},
                            {"short-term excitement", ZS_MoodraGetExcitementShortTermScore},
                            {"long-term excitement", ZS_MoodraGetExcitementLongTermScore}};
    for (const Score& s : scores) {
        const Figures f = figuresOf(states, [&](const ZuvState& st) { return s.value(&st); });
        std::printf("%s %-22s range %.3f .. %.3f (median %.3f), at 0 %6.2f %% of the time, at 1 %6.2f %%\n",
                    GetParam(), s.name, f.low, f.high, f.median, 100 * f.atZero, 100 * f.atOne);
        EXPECT_TRUE(f.allWithinZeroAndOne) << s.name;
    }
    const Figures meditationActive =
        figuresOf(states, [](const ZuvState& st) { return static_cast<float>(st.isMeditationActive); });
    const Figures engagementActive = figuresOf(
        states, [](const ZuvState& st) { return static_cast<float>(st.isEngagementBoredomActive); });
    std::printf("%s meditation active %4.1f %% of the time, engagement/boredom active %4.1f %%\n", GetParam(),
                100 * meditationActive.atOne, 100 * engagementActive.atOne);

    // The meditation detection decides once a 0.5 s segment, and both gated
    // detections run the same gate on the same segment: the meditation flag
    // never changes between two segments, and reads as the engagement flag.
    float lastChange = -1.0f;
    int previous = -1;
    for (const TimedState& s : states) {
        if (s.t < 1.0f)
            continue; // both detections have decided at least once
        EXPECT_EQ(s.state.isMeditationActive, s.state.isEngagementBoredomActive) << "at " << s.t;
        if (previous >= 0 && s.state.isMeditationActive != previous) {
            EXPECT_GE(s.t - lastChange, 0.5f - 1e-3f) << "the meditation flag changed again at " << s.t;
            lastChange = s.t;
        }
        previous = s.state.isMeditationActive;
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, RealEegMoodra, ::testing::Values("S001R03", "S001R04"));

} // namespace
