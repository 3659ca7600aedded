// The horizontal-eye detection with its real core, driven as the engine main
// thread drives it: synthetic recordings at the generator's default look
// amplitude, 4-sample blocks of the receiver's frames, the Consumer defaults.
#include "detection/facior/HorizontalEyeDetection.h"
#include "model/state/ZuvState.h"
#include "tools/SyntheticEyes.h"

#include "../DetectionHarness.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace Zuvion;
using namespace Zuvion::Synthetic;
using ZuvTest::DetectionHarness;

namespace {

constexpr double LONGEST_DELAY = 0.5;
// The generator's looks rise and fall over 60 ms inside their duration: the
// return starts this long before the look's end.
constexpr double LOOK_EDGE = 0.06;

struct Change {
    double time; // of the last sample of the block that made it
    float position;
};

// Every change of the state's horizontal eye position over the recording;
// between blocks, act(harness, time) may reach into the profile.
std::vector<Change> positionChanges(const Plan& plan,
                                    const std::function<void(DetectionHarness&, double)>& act = {}) {
    const SampleBlocks blocks = sampleBlocks(generate(plan));
    DetectionHarness harness;
    harness.start(std::make_unique<HorizontalEyeDetection_Consumer>(), blocks.channels, blocks.deviceInfo)
        ->clearOptimization();
    std::vector<Change> changes;
    float shown = harness.state().eyeLocX;
    for (const Matrix<double>& block : blocks.blocks) {
        harness.feed(block);
        const double t = ZuvTest::blockEnd(block);
        if (harness.state().eyeLocX != shown) {
            shown = harness.state().eyeLocX;
            changes.push_back({t, shown});
        }
        if (act)
            act(harness, t);
    }
    return changes;
}

// The first change to the position within LONGEST_DELAY of the time; null
// when there is none.
const Change* changeTo(const std::vector<Change>& changes, float position, double from) {
    for (const Change& c : changes)
        if (c.time >= from && c.time <= from + LONGEST_DELAY && c.position == position)
            return &c;
    return nullptr;
}

class HorizontalEyeLooks : public ::testing::Test {
protected:
    ZuvTest::TempDir dir;
    ZuvTest::ScopedWorkingDir cwd{dir.path()};
};

TEST_F(HorizontalEyeLooks, LooksArePublishedWithinHalfASecondAndTheirReturnsRecentre) {
    int looks = 0, missed = 0, returnsMissed = 0, extra = 0;
    std::vector<double> delays, returnDelays;
    for (const uint64_t seed : {1, 2, 3, 4, 5, 6, 7, 8}) {
        // Each recording's events a few samples later than the last one's,
        // so that the looks fall on every place of the epoch grid.
        Plan plan = eyeMovementPlan(60, seed);
        for (Event& e : plan.events)
            e.start += 3.0 * static_cast<double>(seed) / SAMPLE_RATE;
        const std::vector<Change> changes = positionChanges(plan);
        int expected = 0;
        for (const Event& e : plan.events) {
            if (e.kind != EventKind::LookLeft && e.kind != EventKind::LookRight)
                continue;
            ++looks;
            expected += 2;
            const float side = e.kind == EventKind::LookLeft ? -1.0f : 1.0f;
            const Change* onset = changeTo(changes, side, e.start);
            const double returnStart = e.start + e.duration - LOOK_EDGE;
            const Change* back = changeTo(changes, 0.0f, returnStart);
            EXPECT_NE(onset, nullptr) << "seed " << seed << " look at " << e.start;
            EXPECT_NE(back, nullptr) << "seed " << seed << " return at " << returnStart;
            if (onset)
                delays.push_back(onset->time - e.start);
            else
                ++missed;
            if (back)
                returnDelays.push_back(back->time - returnStart);
            else
                ++returnsMissed;
        }
        EXPECT_EQ(static_cast<int>(changes.size()), expected) << "seed " << seed << ": no other change";
        extra += std::max(0, static_cast<int>(changes.size()) - expected);
    }
    auto mean = [](const std::vector<double>& v) {
        double sum = 0;
        for (const double x : v)
            sum += x;
        return v.empty() ? 0 : sum / static_cast<double>(v.size());
    };
    const auto worst = [](const std::vector<double>& v) {
        return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
    };
    std::printf("looks %d: missed %d, delay mean %.3f s max %.3f s; returns missed %d, delay mean %.3f s max "
                "%.3f s; other changes %d\n",
                looks, missed, mean(delays), worst(delays), returnsMissed, mean(returnDelays),
                worst(returnDelays), extra);
}

TEST_F(HorizontalEyeLooks, BlinksAndAQuietBackgroundShowNoLook) {
    for (const uint64_t seed : {6, 7, 8}) {
        EXPECT_TRUE(positionChanges(blinkOnlyPlan(60, seed)).empty()) << "blinks, seed " << seed;
        Plan quiet = blinkOnlyPlan(60, seed);
        quiet.events.clear();
        EXPECT_TRUE(positionChanges(quiet).empty()) << "background, seed " << seed;
    }
}

TEST_F(HorizontalEyeLooks, AResetFromBlinkRecentresALookAndItsReturnShowsNothing) {
    // The first look left lasts from 1 s to 3 s; the reset comes at 2 s.
    bool written = false;
    int clearedAt = -1;
    int block = 0;
    const std::vector<Change> changes =
        positionChanges(eyeMovementPlan(10, 9), [&](DetectionHarness& h, double t) {
            ++block;
            if (!written && t >= 2.0) {
                ASSERT_EQ(h.state().eyeLocX, -1.0f);
                h.profile().set(parameterKey("he-resetFromBlink"), new ZuvVariant(1));
                written = true;
            } else if (written && clearedAt < 0 && h.stored("he-resetFromBlink")->toInt() == 0) {
                clearedAt = block;
                EXPECT_EQ(h.state().eyeLocX, 0.0f);
            }
        });
    EXPECT_GT(clearedAt, 0);
    ASSERT_EQ(changes.size(), 4u);
    EXPECT_EQ(changes[0].position, -1.0f);
    EXPECT_EQ(changes[1].position, 0.0f);
    EXPECT_NEAR(changes[1].time, 2.0, 0.07) << "the next epoch";
    EXPECT_EQ(changes[2].position, 1.0f) << "the look right at 5.5 s, not the return at 3 s";
    EXPECT_GT(changes[2].time, 5.5);
    EXPECT_EQ(changes[3].position, 0.0f);
}

} // namespace
