#include "MoodraTestSupport.h"
#include "detection/FrustrationDetection.h"
#include "foundation/ParameterKey.h"
#include "input/ChannelTypes.h"
#include "support/CapturedLog.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace Zuvion;
using namespace ZuvTest;

namespace {

constexpr double THRESHOLD = 9.0;

// The frustration state after a segment, beside the record.
struct Step {
    double end;
    double quality;
    int raws;
    unsigned int window;
    ZuvState state;
};

class FrustrationTest : public ::testing::Test {
protected:
    FrustrationDetection&
    start(const std::vector<int>& channels,
          std::unique_ptr<FrustrationDetection> detection = std::make_unique<FrustrationDetection_Velcor>(),
          std::unique_ptr<HashTableProfile> profile = nullptr) {
        auto* chain = harness.start(afterQuality(std::move(detection)), channels, "", std::move(profile));
        return chain->member<FrustrationDetection>(1);
    }
    std::vector<Step> run(FrustrationDetection& f, const Synthetic::SampleBlocks& data) {
        std::vector<Step> steps;
        feedSegments(harness, data, [&](const SegmentState& s) {
            steps.push_back({s.end, f.lastQuality(), f.rawScoresComputed(), f.windowColumns(), s.state});
        });
        return steps;
    }

    TempDir dir;
    ScopedWorkingDir cwd{dir.path()};
    DetectionHarness harness;
};

std::unique_ptr<HashTableProfile> defaultsWith(const std::string& name, double value) {
    auto profile = std::make_unique<HashTableProfile>();
    FrustrationDetection_Velcor().setDefaultParameters(profile.get());
    profile->set(parameterKey(name), new ZuvVariant(value));
    return profile;
}

// The larger harness's rows over 14-electrode data: FP1, OZ, PO4 and FP2
// carry the neighbouring electrodes' signals.
Synthetic::SampleBlocks sixteenRowsOf(const Synthetic::SampleBlocks& fourteen) {
    const std::vector<int> from = {AF3, AF3, F7, F3, FC5, T7, P7, O1, O2, P8, T8, FC6, F4, F8, AF4, AF4};
    Synthetic::SampleBlocks data;
    data.channels = {FP1, AF3, F7, F3, FC5, T7, P7, OZ, PO4, P8, T8, FC6, F4, F8, AF4, FP2};
    for (const auto& block : fourteen.blocks) {
        data.blocks.push_back(makeBlock(16, block.cols(), [&](unsigned r, unsigned c) {
            const auto row = std::find(fourteen.channels.begin(), fourteen.channels.end(), from[r]);
            return block(static_cast<unsigned int>(row - fourteen.channels.begin()), c);
        }));
    }
    return data;
}

} // namespace

TEST_F(FrustrationTest, ANewRawScoreNeedsFourConsecutiveCleanSegments) {
    // Artefacts that take the quality sum below 9 (a loud muscle burst, every
    // electrode losing contact) and some that do not (one lost electrode).
    Synthetic::Plan plan = quietPlan(40);
    plan.events.push_back({Synthetic::EventKind::MuscleBurst, 10, 0.5, 300, -1});
    plan.events.push_back({Synthetic::EventKind::ContactLoss, 18, 2, 0, -1});
    plan.events.push_back({Synthetic::EventKind::ContactLoss, 30, 3, 0, T7});
    const Synthetic::SampleBlocks data = blocksOf(plan);
    FrustrationDetection& f = start(data.channels);
    const std::vector<Step> steps = run(f, data);

    int clean = 0, dirty = 0, previousRaws = 0;
    for (const Step& s : steps) {
        clean = s.quality >= THRESHOLD ? clean + 1 : 0;
        dirty += s.quality < THRESHOLD;
        EXPECT_EQ(s.raws - previousRaws, clean >= 4 ? 1 : 0) << "segment ending at " << s.end;
        EXPECT_EQ(s.window, static_cast<unsigned int>(64 * std::min(clean, 4))) << s.end;
        previousRaws = s.raws;
    }
    EXPECT_GE(dirty, 3);
    EXPECT_EQ(steps[3].raws, 1); // the fourth segment after init
    EXPECT_GT(steps.back().raws, 50);
}

TEST_F(FrustrationTest, ScalesBetweenTheStoredBoundsRightAfterInit) {
    FrustrationDetection& f = start(blocksOf(quietPlan(1)).channels);
    ASSERT_NE(f.normalizer(), nullptr);
    EXPECT_DOUBLE_EQ(f.normalizer()->scale(550), 0.5);
    EXPECT_EQ(f.normalizer()->scale(450), 0.0);
    EXPECT_EQ(f.normalizer()->scale(650), 1.0);
}

TEST_F(FrustrationTest, AWindowOfNoWholeNumberOfSegmentsNeverGivesARawScore) {
    const Synthetic::SampleBlocks data = blocksOf(quietPlan(10));
    std::vector<Step> steps;
    const std::string log = logged([&] {
        FrustrationDetection& f = start(data.channels, std::make_unique<FrustrationDetection_Velcor>(),
                                        defaultsWith("frustration-windowLength", 2.2));
        steps = run(f, data);
    });
    EXPECT_EQ(count(log, "no whole number of segments"), 1) << log;
    for (const Step& s : steps) {
        EXPECT_EQ(s.raws, 0);
        // The smoothed score stays at 0, below the low scale bound of 500.
        EXPECT_EQ(s.state.frustrationScore1, 0.0f);
        EXPECT_EQ(s.state.frustrationScore2, 0.0f);
    }
}

TEST_F(FrustrationTest, AFlatChannelKeepsThePreviousRawScoreAndWarnsOnce) {
    Synthetic::Plan plan = quietPlan(70);
    plan.channelOverrides.push_back({5, 60, T7, Synthetic::ChannelFault::Flat, -1, 0});
    const Synthetic::SampleBlocks data = blocksOf(plan);
    std::vector<Step> steps;
    const std::string log = logged([&] {
        FrustrationDetection& f = start(data.channels);
        steps = run(f, data);
    });
    EXPECT_EQ(count(log, "FrustrationDetection: the raw score of a window is not finite"), 1) << log;
    int stalled = 0;
    for (size_t i = 1; i < steps.size(); ++i) {
        EXPECT_TRUE(std::isfinite(steps[i].state.frustrationScore1)) << steps[i].end;
        EXPECT_TRUE(steps[i].state.frustrationScore2 >= 0 && steps[i].state.frustrationScore2 <= 1)
            << steps[i].end;
        stalled += steps[i].quality >= THRESHOLD && steps[i].raws == steps[i - 1].raws;
    }
    // Once the high-pass output of the flat channel has decayed, its band
    // powers are 0 and no window gives a raw score until it moves again.
    EXPECT_GT(stalled, 60);
    EXPECT_GT(steps.back().raws, steps[steps.size() - 10].raws);
}

TEST_F(FrustrationTest, NormaliserValuesOutOfRangeFallBackWithAWarning) {
    struct Case {
        std::vector<std::pair<std::string, double>> stored;
        const char* warning;
        double scaleOf550; // with the defaults 0.5
    };
    const Case cases[] = {
        {{{"frustration-medianLength", 0}}, "frustration-medianLength", 0.5},
        {{{"frustration-countLimit", -1}}, "frustration-countLimit", 0.5},
        {{{"frustration-highScaleBound", 400}}, "the high scale bound does not lie above the low one", 0.5},
        {{{"frustration-lowScaleWidth", 0}, {"frustration-highScaleWidth", 0}}, "the two scale widths", 0.5},
        {{{"frustration-lowScaleBound", 540}}, nullptr, 10.0 / 60},
        // Values whose arithmetic in the normaliser would overflow.
        {{{"frustration-priorMean", 1e20}}, "frustration-priorMean", 0.5},
        {{{"frustration-priorMean", -2e9}}, "frustration-priorMean", 0.5},
        {{{"frustration-priorVariance", 1e30}}, "frustration-priorVariance", 0.5},
        {{{"frustration-priorVariance", -1}}, "frustration-priorVariance", 0.5},
        {{{"frustration-lowClipBound", 1.7e308}}, "frustration-lowClipBound", 0.5},
        {{{"frustration-highClipWidth", -1e300}}, "frustration-highClipWidth", 0.5},
        {{{"frustration-lowScaleWidth", 1e300}}, "frustration-lowScaleWidth", 0.5},
        {{{"frustration-highScaleBound", 3.5e38}}, "frustration-highScaleBound", 0.5},
    };
    for (const Case& c : cases) {
        DetectionHarness h;
        auto profile = std::make_unique<HashTableProfile>();
        FrustrationDetection_Velcor().setDefaultParameters(profile.get());
        for (const auto& [name, value] : c.stored)
            profile->set(parameterKey(name), new ZuvVariant(value));
        FrustrationDetection* f = nullptr;
        const std::string log = logged([&] {
            f = h.start(std::make_unique<FrustrationDetection_Velcor>(), blocksOf(quietPlan(1)).channels, "",
                        std::move(profile));
        });
        ASSERT_NE(f->normalizer(), nullptr);
        EXPECT_NEAR(f->normalizer()->scale(550), c.scaleOf550, 1e-12) << c.stored[0].first;
        if (c.warning)
            EXPECT_EQ(count(log, c.warning), 1) << log;
        else
            EXPECT_EQ(count(log, " W "), 0) << log;
    }
}

TEST_F(FrustrationTest, OnRealEegAFarPriorMeanScoresAsTheDefaults) {
    // A prior mean whose distance to the scores overflows the normaliser's
    // single-precision square once turned every later score into NaN; it is
    // now refused for the default, so the scores are those of the defaults.
    const Synthetic::SampleBlocks data =
        dataFileBlocks(std::string(ZUV_SOURCE_DIR) + "/tests/data/real-eeg/S001R03.csv");
    ASSERT_FALSE(data.blocks.empty());
    std::vector<Step> runs[2];
    for (int far = 0; far < 2; ++far) {
        DetectionHarness h;
        auto* chain = h.start(afterQuality(std::make_unique<FrustrationDetection_Velcor>()), data.channels,
                              data.deviceInfo, far ? defaultsWith("frustration-priorMean", 1e20) : nullptr);
        auto& f = chain->member<FrustrationDetection>(1);
        feedSegments(h, data, [&](const SegmentState& s) {
            runs[far].push_back({s.end, f.lastQuality(), f.rawScoresComputed(), f.windowColumns(), s.state});
        });
    }
    ASSERT_EQ(runs[0].size(), runs[1].size());
    ASSERT_GE(runs[0].back().raws, 5) << "the run has clean windows, so the normaliser learns";
    for (std::size_t i = 0; i < runs[0].size(); ++i) {
        const ZuvState& far = runs[1][i].state;
        ASSERT_TRUE(far.frustrationScore2 >= 0 && far.frustrationScore2 <= 1) << runs[1][i].end;
        ASSERT_EQ(far.frustrationScore1, runs[0][i].state.frustrationScore1) << runs[1][i].end;
        ASSERT_EQ(far.frustrationScore2, runs[0][i].state.frustrationScore2) << runs[1][i].end;
    }
}

TEST_F(FrustrationTest, TheSixteenChannelVariantRunsOnAllItsRows) {
    const Synthetic::SampleBlocks data = sixteenRowsOf(blocksOf(quietPlan(20)));
    auto* f = harness.start(std::make_unique<FrustrationDetection>(), data.channels);
    ASSERT_EQ(f->mappedRows().size(), 16u);
    const std::vector<Step> steps = run(*f, data);
    EXPECT_GT(steps.back().raws, 20);
    for (const Step& s : steps)
        EXPECT_TRUE(s.state.frustrationScore2 >= 0 && s.state.frustrationScore2 <= 1);
}

TEST_F(FrustrationTest, ScoresKeepTheReferenceValues) {
    // A regression guard, not a derivation: the values below were printed by
    // the code as it stood before its speed-ups (order statistics, quality
    // densities), which left every bit of both variants' scores as it was.
    // They are compared within rounding here, because the maths library and
    // the transform pick code paths by processor, which may move last bits
    // on another machine. A muscle burst empties the window once in between.
    Synthetic::Plan plan = quietPlan(12, 29);
    plan.events.push_back({Synthetic::EventKind::MuscleBurst, 6, 0.5, 300, -1});
    const Synthetic::SampleBlocks fourteen = blocksOf(plan);
    struct Reference {
        std::vector<double> raws; // every new raw score, in order
        double smoothed;          // the last smoothed score
        float scaled;             // the last frustrationScore2
        double qualities;         // the sum of every segment's quality
    };
    const Reference velcor = {{38.467252760173338, 32.273554466487582, 38.414994503199395, 32.183652765254251,
                               36.038491847658868, 33.327395538856777, 35.960151608167322, 32.355483400873389,
                               36.216550191540797, 29.986752056874113, 36.885296302838377, 29.965979731183182,
                               35.940723276312802, 30.736762626738066, 34.975362068980345, 34.805689003848521,
                               37.946114072975774},
                              30.923167733388262,
                              0.806716025f,
                              329.489163976138};
    const Reference full = {{33.482603083405863, 31.17737771555214, 33.860103161283511, 29.977665426242503,
                             33.932960536273754, 28.761501678487924, 34.929522673769775, 28.016738417192943,
                             33.381244812542448, 28.469545023759672, 33.191251555172428, 32.678282077427347,
                             35.652347863935788},
                            27.127337100998368,
                            0.809342206f,
                            321.64576370331599};

    for (const bool sixteen : {false, true}) {
        SCOPED_TRACE(sixteen ? "FrustrationDetection" : "FrustrationDetection_Velcor");
        const Synthetic::SampleBlocks data = sixteen ? sixteenRowsOf(fourteen) : fourteen;
        FrustrationDetection* f =
            sixteen ? harness.start(std::make_unique<FrustrationDetection>(), data.channels)
                    : harness.start(std::make_unique<FrustrationDetection_Velcor>(), data.channels);
        Reference got = {{}, 0, 0, 0};
        feedSegments(harness, data, [&](const SegmentState& s) {
            if (f->rawScoresComputed() > static_cast<int>(got.raws.size()))
                got.raws.push_back(f->rawScore());
            got.qualities += f->lastQuality();
            got.smoothed = f->smoothedScore();
            got.scaled = s.state.frustrationScore2;
        });
        const Reference& want = sixteen ? full : velcor;
        ASSERT_EQ(got.raws.size(), want.raws.size());
        const auto near = [](double value) { return 1e-9 * std::max(1.0, std::abs(value)); };
        for (size_t i = 0; i < want.raws.size(); ++i)
            EXPECT_NEAR(got.raws[i], want.raws[i], near(want.raws[i])) << "raw score " << i;
        EXPECT_NEAR(got.smoothed, want.smoothed, near(want.smoothed));
        EXPECT_FLOAT_EQ(got.scaled, want.scaled);
        EXPECT_NEAR(got.qualities, want.qualities, near(want.qualities));
    }
}
