// What the four Moodra detections share: the reset key, the parameter check,
// the optimization bits and the shared "moodra-" parameters.
#include "MoodraTestSupport.h"
#include "detection/EngagementDetectionG2.h"
#include "detection/ExciteIntegrateDetection.h"
#include "detection/FrustrationDetection.h"
#include "detection/MeditationDetectionG2.h"
#include "foundation/ParameterKey.h"
#include "support/CapturedLog.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace Zuvion;
using namespace ZuvTest;

namespace {

struct Kind {
    const char* className;
    const char* suiteWord;
    uint32_t bit;
    // A parameter the detection writes with its defaults, and that default.
    const char* parameter;
    double defaultValue;
    std::function<std::unique_ptr<MoodraDetection>()> make;
};

const Kind KINDS[] = {
    {"ExciteIntegrateDetection", "excitement", 1, "excitement-param07", 25.0,
     [] { return std::make_unique<ExciteIntegrateDetection>(hardwareOn(3)); }},
    {"MeditationDetectionG2", "Meditation", 2, "moodra-maxPeakToPeak", 120.0,
     [] { return std::make_unique<MeditationDetectionG2>(); }},
    {"FrustrationDetection", "frustration", 4, "frustration-sqThreshold", 9.0,
     [] { return std::make_unique<FrustrationDetection_Velcor>(); }},
    {"EngagementDetectionG2", "EngagementBoredom", 8, "moodra-maxRmsChange", 50.0,
     [] { return std::make_unique<EngagementDetectionG2>(); }},
};

class MoodraDetectionTest : public ::testing::TestWithParam<Kind> {
protected:
    MoodraDetection* start() { return harness.start(GetParam().make(), blocksOf(quietPlan(1)).channels); }
    std::string resetKey() const {
        return parameterKey(std::string(GetParam().suiteWord) + "-resetDetection");
    }

    TempDir dir;
    ScopedWorkingDir cwd{dir.path()};
    DetectionHarness harness;
};

} // namespace

TEST_P(MoodraDetectionTest, ResetWritesTheDefaultsUnlessOptimizationDisabledTheDetection) {
    MoodraDetection* d = start();
    EXPECT_TRUE(d->isEnabled());
    EXPECT_FALSE(d->isOptimizationOn());
    EXPECT_EQ(d->resetKey(), resetKey());
    const std::string key = parameterKey(GetParam().parameter);
    harness.profile().set(key, new ZuvVariant(777.0));

    // Any other key is accepted unseen, also while disabled.
    OptimizationParam_s off;
    off.moodraVitalBits = ~GetParam().bit;
    d->applyOptimization(off);
    EXPECT_FALSE(d->isEnabled());
    EXPECT_EQ(d->parameterSanityCheck(key, ZuvVariant(1.0f)), CHECK_ACCEPTED);
    int answer = 0;
    const std::string log = logged([&] { answer = d->parameterSanityCheck(resetKey(), ZuvVariant(1.0f)); });
    EXPECT_EQ(answer, CHECK_DISABLED_BY_OPTIMIZATION);
    EXPECT_EQ(
        count(log, std::string(" E ") + GetParam().className +
                       ":  parameterSanityCheck failed. Detection has been disabled due to optimization "
                       "settings."),
        1)
        << log;
    EXPECT_EQ(harness.stored(GetParam().parameter)->toDouble(), 777.0);

    d->clearOptimization();
    EXPECT_TRUE(d->isEnabled());
    EXPECT_EQ(d->parameterSanityCheck(resetKey(), ZuvVariant(1.0f)), CHECK_HANDLED);
    EXPECT_EQ(harness.stored(GetParam().parameter)->toDouble(), GetParam().defaultValue);
    EXPECT_TRUE(d->hasSegmentStream()); // initialised again
}

TEST_P(MoodraDetectionTest, FollowsOnlyItsOwnBitOfTheMoodraMask) {
    MoodraDetection* d = start();
    for (const uint32_t mask : {0u, 1u, 2u, 4u, 5u, 8u, 15u, 0xffffffffu}) {
        OptimizationParam_s setting;
        setting.enabled = mask % 2 == 0; // the flag is not looked at
        setting.moodraVitalBits = mask;
        setting.faciorVitalBits = 0;
        setting.mentrixVitalBits = 0;
        d->applyOptimization(setting);
        EXPECT_EQ(d->isEnabled(), (mask & GetParam().bit) != 0) << "mask " << mask;
    }
}

INSTANTIATE_TEST_SUITE_P(Moodra, MoodraDetectionTest, ::testing::ValuesIn(KINDS),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                             return std::string(info.param.suiteWord);
                         });

TEST(MoodraSharedParameters, EitherResetDecidesTheSharedValuesAndNchansetKeepsPlainNames) {
    TempDir dir;
    ScopedWorkingDir cwd{dir.path()};
    DetectionHarness harness;
    auto* chain = harness.start(
        afterQuality(std::make_unique<EngagementDetectionG2>(), std::make_unique<MeditationDetectionG2>()),
        blocksOf(quietPlan(1)).channels);
    auto& engagement = chain->member<EngagementDetectionG2>(1);
    auto& meditation = chain->member<MeditationDetectionG2>(2);
    // Engagement/boredom wrote its defaults first; meditation found version 2.
    EXPECT_EQ(harness.stored("moodra-medianLength")->toInt(), 6);
    EXPECT_EQ(harness.stored("moodra-medianLength")->type(), ZuvVariant::Type::Int);
    EXPECT_EQ(meditation.medianLength(), 6);
    EXPECT_EQ(harness.profile().get("nchanset1"), nullptr);

    EXPECT_EQ(meditation.parameterSanityCheck(meditation.resetKey(), ZuvVariant(1.0f)), CHECK_HANDLED);
    EXPECT_EQ(harness.stored("moodra-medianLength")->toInt(), 4);
    EXPECT_DOUBLE_EQ(harness.stored("moodra-smoothing")->toDouble(), 0.95);
    for (const char* plain : {"nchanset1", "nchanset2"}) {
        ASSERT_NE(harness.profile().get(plain), nullptr) << plain;
        EXPECT_EQ(harness.profile().get(plain)->toDouble(), 4.0);
        EXPECT_EQ(harness.stored(plain), nullptr); // not under a hashed key
    }
    // The other detection keeps its ring until its next init, then follows.
    EXPECT_EQ(engagement.medianLength(), 6);
    engagement.stop();
    engagement.init();
    EXPECT_EQ(engagement.medianLength(), 4);

    // Meditation's reset key does not reset engagement/boredom.
    EXPECT_EQ(engagement.parameterSanityCheck(meditation.resetKey(), ZuvVariant(1.0f)), CHECK_ACCEPTED);
    EXPECT_EQ(engagement.parameterSanityCheck(engagement.resetKey(), ZuvVariant(1.0f)), CHECK_HANDLED);
    EXPECT_EQ(harness.stored("moodra-medianLength")->toInt(), 6);
    EXPECT_DOUBLE_EQ(harness.stored("moodra-smoothing")->toDouble(), 0.9);
}
