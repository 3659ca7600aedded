// The Moodra detections together behind the square-wave quality detection,
// as the engine chains them, on recordings whose truth is known.
#include "MoodraTestSupport.h"
#include "detection/EngagementDetectionG2.h"
#include "detection/ExciteIntegrateDetection.h"
#include "detection/FrustrationDetection.h"
#include "detection/MeditationDetectionG2.h"
#include "input/ChannelTypes.h"
#include "support/TempDir.h"
#include "support/TruthEvents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Zuvion;
using namespace ZuvTest;

namespace {

std::unique_ptr<DetectionChain> gatedChain() {
    return afterQuality(std::make_unique<EngagementDetectionG2>(), std::make_unique<MeditationDetectionG2>());
}

std::unique_ptr<DetectionChain> everyMoodraDetection() {
    return afterQuality(std::make_unique<ExciteIntegrateDetection>(hardwareOn(3)),
                        std::make_unique<EngagementDetectionG2>(), std::make_unique<MeditationDetectionG2>(),
                        std::make_unique<FrustrationDetection_Velcor>());
}

// Whether the segment that ended at end lies wholly inside a loss, one
// second after its start (the square-wave levels lag by up to that).
bool insideLoss(double end, const std::vector<TruthEvent>& losses) {
    for (const TruthEvent& loss : losses)
        if (end - 0.5 >= loss.start + 1.0 && end <= loss.end)
            return true;
    return false;
}

void expectGateFlagsOffDuringLosses(const Synthetic::SampleBlocks& data, const std::vector<TruthEvent>& losses,
                                    const std::string& what) {
    DetectionHarness h;
    h.start(gatedChain(), data.channels, data.deviceInfo);
    int judged = 0;
    feedSegments(h, data, [&](const SegmentState& s) {
        if (!insideLoss(s.end, losses))
            return;
        ++judged;
        EXPECT_EQ(s.state.isMeditationActive, 0) << what << " at " << s.end;
        EXPECT_EQ(s.state.isEngagementBoredomActive, 0) << what << " at " << s.end;
    });
    EXPECT_GE(judged, 3) << what;
}

} // namespace

TEST(MoodraChain, GateFlagsAreOffWhileAGateChannelHasLostContact) {
    TempDir dir;
    ScopedWorkingDir cwd{dir.path()};
    Synthetic::Plan plan = quietPlan(45);
    plan.events.push_back({Synthetic::EventKind::ContactLoss, 20, 6, 0, T7});
    plan.events.push_back({Synthetic::EventKind::ContactLoss, 33, 5, 0, O2});
    const std::string path = dir.file("losses.csv");
    Synthetic::writeRecording(Synthetic::generate(plan), path);
    const std::vector<TruthEvent> losses = truthEvents(path + ".truth", "contactLoss");
    ASSERT_EQ(losses.size(), 2u);
    const Synthetic::SampleBlocks data = blocksOf(plan);
    expectGateFlagsOffDuringLosses(data, losses, "synthetic");

    // Outside the losses the same recording passes the gate.
    DetectionHarness h;
    h.start(gatedChain(), data.channels, data.deviceInfo);
    const auto segments = feedSegments(h, data);
    EXPECT_EQ(meanOver(segments, 2, 19, [](const ZuvState& s) { return s.isMeditationActive; }), 1.0);
    EXPECT_EQ(meanOver(segments, 2, 19, [](const ZuvState& s) { return s.isEngagementBoredomActive; }), 1.0);

    const std::string demo = std::string(ZUV_SOURCE_DIR) + "/Resources/demo_recording.csv";
    const std::vector<TruthEvent> demoLosses = truthEvents(demo + ".truth", "contactLoss");
    ASSERT_FALSE(demoLosses.empty());
    expectGateFlagsOffDuringLosses(dataFileBlocks(demo), demoLosses, "demo recording");
}

TEST(MoodraChain, TheMeditationFlagHoldsTheMeditationDetectionsLastDecisionOnEveryBlock) {
    // A contact loss on O2 makes the gate refuse segments; the quality
    // detection runs before the meditation detection on every 4-sample block.
    TempDir dir;
    ScopedWorkingDir cwd{dir.path()};
    Synthetic::Plan plan = quietPlan(20);
    plan.events.push_back({Synthetic::EventKind::ContactLoss, 8, 5, 0, O2});
    const Synthetic::SampleBlocks data = blocksOf(plan);
    DetectionHarness h;
    h.start(afterQuality(std::make_unique<MeditationDetectionG2>()), data.channels, data.deviceInfo);
    EXPECT_EQ(h.state().isMeditationActive, 0) << "no decision before the first segment";
    long samples = 0;
    int decision = 0, refused = 0, blocksAfterARefusal = 0;
    for (const auto& block : data.blocks) {
        const long segmentsBefore = samples / SEGMENT_SAMPLES;
        h.feed(block);
        samples += block.cols();
        if (samples / SEGMENT_SAMPLES > segmentsBefore) {
            decision = h.state().isMeditationActive;
            refused += decision == 0 ? 1 : 0;
        } else {
            ASSERT_EQ(h.state().isMeditationActive, decision) << "at " << blockEnd(block);
            blocksAfterARefusal += decision == 0 ? 1 : 0;
        }
    }
    EXPECT_GE(refused, 6) << "the loss of contact is refused";
    EXPECT_GE(blocksAfterARefusal, 6 * 15);
}

TEST(MoodraChain, EveryOutputStaysFiniteAndEveryScoreWithinZeroAndOne) {
    TempDir dir;
    ScopedWorkingDir cwd{dir.path()};
    using Fault = Synthetic::ChannelFault;
    struct Case {
        const char* what;
        std::function<Synthetic::SampleBlocks()> data;
    };
    auto withFaults = [](double seconds, std::vector<Synthetic::ChannelOverride> faults) {
        Synthetic::Plan plan = quietPlan(seconds);
        plan.channelOverrides = std::move(faults);
        return blocksOf(plan);
    };
    const Case cases[] = {
        {"all-zero blocks",
         [] {
             Synthetic::SampleBlocks data = blocksOf(quietPlan(20));
             for (auto& block : data.blocks)
                 block = Matrix<double>(block.rows(), block.cols());
             return data;
         }},
        {"identical channels",
         [&] {
             return withFaults(20, {{0, 1e9, -1, Fault::Copy, F3}});
         }},
        {"railed channels",
         [&] {
             return withFaults(20, {{0, 10, -1, Fault::RailedHigh}, {10, 10, O1, Fault::RailedLow}});
         }},
        {"1e6 amplitudes",
         [] {
             Synthetic::SampleBlocks data = blocksOf(quietPlan(20));
             for (auto& block : data.blocks)
                 for (unsigned int r = 0; r < block.rows(); ++r)
                     if (data.channels[r] <= FP2 || data.channels[r] == O1 || data.channels[r] == O2)
                         for (unsigned int c = 0; c < block.cols(); ++c)
                             block(r, c) *= 1e6;
             return data;
         }},
        {"a flat channel for 60 s",
         [&] {
             return withFaults(70, {{5, 60, T7, Fault::Flat, -1, 0}});
         }},
    };
    for (const Case& c : cases) {
        const Synthetic::SampleBlocks data = c.data();
        DetectionHarness h;
        h.start(everyMoodraDetection(), data.channels, data.deviceInfo);
        const auto segments = feedSegments(h, data, [&](const SegmentState& s) {
            const ZuvState& st = s.state;
            for (const float v :
                 {st.instGrad, st.instScaledGrad, st.longTermGrad, st.longTermScaledGrad, st.band1Grad,
                  st.band2Grad, st.instSwp, st.longTermSwp, st.band1Swp, st.band2Swp, st.frustrationScore1})
                ASSERT_TRUE(std::isfinite(v)) << c.what << " at " << s.end;
            for (const float score : {st.instScaledSwp, st.longTermScaledSwp, st.meditationScore,
                                      st.frustrationScore2, st.engagementBoredomScore})
                ASSERT_TRUE(score >= 0 && score <= 1) << c.what << " reads " << score << " at " << s.end;
        });
        EXPECT_GE(segments.size(), 40u) << c.what;
    }
}
