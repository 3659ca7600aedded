#include "MoodraTestSupport.h"
#include "detection/EngagementDetectionG2.h"
#include "input/ChannelTypes.h"
#include "support/CapturedLog.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace Zuvion;
using namespace ZuvTest;

namespace {

class EngagementTest : public ::testing::Test {
protected:
    std::vector<SegmentState> run(const Synthetic::Plan& plan) {
        DetectionHarness h;
        h.start(afterQuality(std::make_unique<EngagementDetectionG2>()), blocksOf(plan).channels);
        return feedSegments(h, blocksOf(plan));
    }
    static double score(const ZuvState& s) { return s.engagementBoredomScore; }

    TempDir dir;
    ScopedWorkingDir cwd{dir.path()};
};

} // namespace

TEST_F(EngagementTest, FirstSegmentScoresThePriorMeanThroughTheNormaliser) {
    const std::vector<SegmentState> segments = run(quietPlan(1));
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(segments[0].state.isEngagementBoredomActive, 1);
    // 0.9 x -0.7156 = -0.64404 over the normaliser's first update.
    EXPECT_NEAR(segments[0].state.engagementBoredomScore, 0.641, 1e-3);
}

TEST_F(EngagementTest, RisesWithF8NearThirteenAndAHalfHertzAndFallsWithP7NearElevenHertz) {
    // The same recording with and without the stimulus, compared at the same
    // times, so that the normaliser's slow drift cancels.
    const Synthetic::Plan quiet = quietPlan(100);
    const std::vector<SegmentState> control = run(quiet);
    // P7 already carries alpha near 11 Hz, so the same stimulus moves its
    // band less.
    struct Case {
        int electrode;
        double low, high, direction, margin;
    };
    for (const Case& c : {Case{F8, 13, 14, +1, 0.15}, Case{P7, 10.5, 11.5, -1, 0.02}}) {
        Synthetic::Plan stimulus = quiet;
        stimulus.bandRises.push_back({40, 40, c.low, c.high, 12, {c.electrode}});
        const std::vector<SegmentState> segments = run(stimulus);
        ASSERT_EQ(segments.size(), control.size());
        const double before = meanOver(segments, 20, 40, score) - meanOver(control, 20, 40, score);
        const double during = meanOver(segments, 55, 80, score) - meanOver(control, 55, 80, score);
        EXPECT_EQ(before, 0.0);
        EXPECT_GT(c.direction * during, c.margin) << "electrode " << c.electrode;
        int along = 0, inside = 0;
        for (size_t i = 0; i < segments.size(); ++i)
            if (segments[i].end >= 55 && segments[i].end < 80) {
                ++inside;
                along += c.direction * (score(segments[i].state) - score(control[i].state)) > 0;
            }
        EXPECT_EQ(along, inside) << "electrode " << c.electrode;
    }
}

TEST_F(EngagementTest, IdenticalChannelsLeaveNoPowerAndTheNormaliserMeanStandsIn) {
    Synthetic::Plan plan = quietPlan(10);
    plan.channelOverrides.push_back({0, 1e9, -1, Synthetic::ChannelFault::Copy, F3});
    std::vector<SegmentState> segments;
    DetectionHarness h;
    auto* chain = h.start(afterQuality(std::make_unique<EngagementDetectionG2>()), blocksOf(plan).channels);
    const std::string log = logged([&] { segments = feedSegments(h, blocksOf(plan)); });
    EXPECT_EQ(chain->member<EngagementDetectionG2>(1).windowsScored(), 0);
    EXPECT_EQ(count(log, "EngagementDetectionG2: the raw score of a window is not finite"), 1) << log;
    for (const SegmentState& s : segments) {
        EXPECT_EQ(s.state.isEngagementBoredomActive, 1);
        EXPECT_TRUE(s.state.engagementBoredomScore >= 0 && s.state.engagementBoredomScore <= 1) << s.end;
    }
}
