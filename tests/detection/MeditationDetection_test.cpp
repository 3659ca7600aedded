#include "MoodraTestSupport.h"
#include "detection/MeditationDetectionG2.h"
#include "foundation/ParameterKey.h"
#include "input/ChannelTypes.h"
#include "support/CapturedLog.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <tuple>
#include <vector>

using namespace Zuvion;
using namespace ZuvTest;

namespace {

const std::vector<int> FRONTAL = {F3, F4, F7, F8};
// O1 and O2 already carry strong alpha; more of it would break the gate's
// peak-to-peak limit.
const std::vector<int> POSTERIOR = {P7, P8};
constexpr double TWO_THIRDS = 2.0 / 3.0;

class MeditationTest : public ::testing::Test {
protected:
    // The quality detection first, as in the engine's chain.
    MeditationDetectionG2& startChain(const Synthetic::SampleBlocks& data) {
        auto* chain = harness.start(afterQuality(std::make_unique<MeditationDetectionG2>()), data.channels);
        return chain->member<MeditationDetectionG2>(1);
    }
    // The detection alone on a device of exactly its 14 channels; the test
    // writes the contact levels itself.
    MeditationDetectionG2& startAlone(std::unique_ptr<HashTableProfile> profile = nullptr) {
        return *harness.start(std::make_unique<MeditationDetectionG2>(),
                              {F3, F4, F7, F8, P7, P8, O1, O2, AF3, AF4, FC5, FC6, T7, T8}, "",
                              std::move(profile));
    }
    void setLevels(int level) {
        for (int& entry : harness.state().signalQualityData)
            entry = level;
    }
    // One segment of 20 Hz sines of the given amplitude on every channel,
    // in 4-sample blocks; with spike, a raw impulse on row 0 at its start.
    void feedSegment(double amplitude, double spike = 0) {
        for (unsigned int b = 0; b < 16; ++b) {
            harness.feed(makeBlock(14, 4, [&](unsigned r, unsigned c) {
                const unsigned int i = m_samples + b * 4 + c;
                const double v = 4000 + amplitude * std::sin(2 * 3.14159265358979 * 20 * i / 128.0 + r);
                return r == 0 && b == 0 && c == 0 ? v + spike : v;
            }));
        }
        m_samples += 64;
    }
    double score(const Synthetic::Plan& plan, double from, double to) {
        DetectionHarness h;
        h.start(afterQuality(std::make_unique<MeditationDetectionG2>()), blocksOf(plan).channels);
        return meanOver(feedSegments(h, blocksOf(plan)), from, to,
                        [](const ZuvState& s) { return s.meditationScore; });
    }

    TempDir dir;
    ScopedWorkingDir cwd{dir.path()};
    DetectionHarness harness;

private:
    unsigned int m_samples = 0;
};

} // namespace

TEST_F(MeditationTest, FirstSegmentsScoreTheNormaliserMeanAndTheFourthTakesAWindow) {
    const Synthetic::SampleBlocks data = blocksOf(quietPlan(4));
    MeditationDetectionG2& meditation = startChain(data);
    std::vector<int> windows;
    const std::vector<SegmentState> segments = feedSegments(harness, data, [&](const SegmentState& s) {
        EXPECT_EQ(s.state.isMeditationActive, 1) << s.end;
        windows.push_back(meditation.windowsScored());
    });
    EXPECT_EQ(windows, (std::vector<int>{0, 0, 0, 1, 2, 3, 4, 5}));
    ASSERT_EQ(segments.size(), 8u);
    // 0.95 x 0.1 over the normaliser's first update.
    EXPECT_NEAR(segments[0].state.meditationScore, 0.325, 1e-3);
}

TEST_F(MeditationTest, RisesWithFrontalThetaAndSeparatelyWithPosteriorAlphaButNeverAboveTwoThirds) {
    const Synthetic::Plan quiet = quietPlan(120);
    const double baseline = score(quiet, 70, 100);
    for (const auto& [low, high, electrodes] :
         {std::tuple{6.0, 9.0, FRONTAL}, std::tuple{10.5, 12.5, POSTERIOR}}) {
        Synthetic::Plan stimulus = quiet;
        stimulus.bandRises.push_back({60, 45, low, high, 12, electrodes});
        DetectionHarness h;
        h.start(afterQuality(std::make_unique<MeditationDetectionG2>()), blocksOf(stimulus).channels);
        const auto segments = feedSegments(h, blocksOf(stimulus));
        for (size_t i = 1; i < segments.size(); ++i)
            ASSERT_LE(segments[i].state.meditationScore, TWO_THIRDS + 1e-6) << segments[i].end;
        EXPECT_GT(meanOver(segments, 70, 100, [](const ZuvState& s) { return s.meditationScore; }),
                  baseline + 0.05)
            << low << "-" << high << " Hz";
    }
}

TEST_F(MeditationTest, OneLargeSampleRejectsTheSegmentAndRecoveryAsksForQuieterOnes) {
    MeditationDetectionG2& meditation = startAlone();
    auto active = [&] { return harness.state().isMeditationActive; };
    setLevels(4);
    // Peak-to-peak about 94 and RMS about 33 after the band-pass: within the
    // normal limits (120, 50) but above the recovery peak-to-peak (90).
    for (int i = 0; i < 6; ++i) {
        feedSegment(47);
        ASSERT_EQ(active(), 1) << "segment " << i;
    }
    const int windows = meditation.windowsScored();
    EXPECT_GT(windows, 0);
    feedSegment(47, 180); // one filtered sample beyond 130
    EXPECT_EQ(active(), 0);
    for (int i = 0; i < 3; ++i) {
        feedSegment(47);
        EXPECT_EQ(active(), 0) << "recovery segment " << i;
    }
    feedSegment(40); // still half the old amplitude behind the filter's delay
    EXPECT_EQ(active(), 0);
    feedSegment(40);
    EXPECT_EQ(active(), 1);
    // The window stream started again: three segments without a window.
    EXPECT_EQ(meditation.windowsScored(), windows);
    for (int i = 0; i < 3; ++i)
        feedSegment(40);
    EXPECT_EQ(meditation.windowsScored(), windows + 1);

    // A lower peak-to-peak limit acts on the next segment.
    harness.profile().set(parameterKey("moodra-maxPeakToPeak"), new ZuvVariant(50.0f));
    feedSegment(40);
    EXPECT_EQ(active(), 0);
}

TEST_F(MeditationTest, ContactLevelsOfTheGateChannelsDecideAndO1O2AreEntriesNineAndTen) {
    startAlone();
    struct Case {
        int entry, level;
        bool clean;
    };
    for (const Case& c : {Case{9, 1, false}, Case{10, 1, false}, Case{8, 1, false}, Case{14, 1, false},
                          Case{9, 2, true}, Case{2, 0, true}, Case{17, 0, true}, Case{6, 0, false}}) {
        setLevels(4);
        feedSegment(10);
        feedSegment(10);
        ASSERT_EQ(harness.state().isMeditationActive, 1);
        setLevels(4);
        harness.state().signalQualityData[c.entry] = c.level;
        feedSegment(10);
        EXPECT_EQ(harness.state().isMeditationActive, c.clean ? 1 : 0)
            << "entry " << c.entry << " at level " << c.level;
    }
}

TEST_F(MeditationTest, StoredValuesOutOfRangeFallBackToTheirDefaultsWithAWarning) {
    auto profile = std::make_unique<HashTableProfile>();
    MeditationDetectionG2().setDefaultParameters(profile.get());
    profile->set(parameterKey("moodra-medianLength"), new ZuvVariant(0.0f));
    profile->set(parameterKey("moodra-windowLength"), new ZuvVariant(0.0f));
    profile->set(parameterKey("moodra-windowStep"), new ZuvVariant(1.0f / 256));
    profile->set(parameterKey("moodra-smoothing"), new ZuvVariant(1.5f));
    MeditationDetectionG2* meditation = nullptr;
    const std::string log = logged([&] {
        meditation = &startAlone(std::move(profile));
        setLevels(4);
        for (int i = 0; i < 6; ++i)
            feedSegment(10);
    });
    EXPECT_EQ(meditation->medianLength(), 4);
    EXPECT_EQ(meditation->windowsScored(), 3); // 2 s windows every 0.5 s
    for (const char* name :
         {"moodra-medianLength", "moodra-windowLength", "moodra-windowStep", "moodra-smoothing"})
        EXPECT_EQ(count(log, name), 1) << name << "\n" << log;
    EXPECT_TRUE(std::isfinite(harness.state().meditationScore));
}

TEST_F(MeditationTest, AShortWindowStepTakesEveryReadyWindowAndTheBufferStaysBounded) {
    auto profile = std::make_unique<HashTableProfile>();
    MeditationDetectionG2().setDefaultParameters(profile.get());
    profile->set(parameterKey("moodra-windowStep"), new ZuvVariant(0.125f));
    MeditationDetectionG2& meditation = startAlone(std::move(profile));
    setLevels(4);
    unsigned int most = 0;
    for (int i = 0; i < 200; ++i) {
        feedSegment(10);
        most = std::max(most, meditation.bufferedColumns());
    }
    // One newest window per segment from the fourth on; never more than a
    // window's worth waiting.
    EXPECT_EQ(meditation.windowsScored(), 197);
    EXPECT_LT(most, 256u);
}
