// The horizontal-eye detection's framing, with a scripted core behind it:
// defaults, the sensitivity protocol, change-only publication, the reset
// from blink, the epoch indices that change nothing, and optimization.
#include "detection/facior/EyeMovementCore.h"
#include "detection/facior/HorizontalEyeDetection.h"
#include "model/state/ZuvState.h"
#include "foundation/ParameterKey.h"
#include "input/ChannelTypes.h"

#include "../DetectionHarness.h"
#include "ScriptedCores.h"
#include "support/CapturedLog.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace Zuvion;
using ZuvTest::DetectionHarness;

namespace {

struct CoreStep {
    std::vector<double> samples;
    int columns;
    float gradient, height, correlation;
    int timeSpan;
    float noise;
};

// What the detection did to its core, and what the core answers next.
struct CoreScript : FaciorTest::CoreScriptOf<CoreStep> {
    struct SetUp {
        double rate;
        int channels, samplesPerEpoch;
    };
    std::vector<SetUp> setUps;
    int resets = 0;
};

class ScriptedCore : public FaciorTest::ScriptedCoreOf<EyeMovementCore, CoreScript> {
public:
    using ScriptedCoreOf::ScriptedCoreOf;
    void setUp(double rate, int channels, int samplesPerEpoch) override {
        script().setUps.push_back({rate, channels, samplesPerEpoch});
    }
    int step(const double* samples, int columns, float gradient, float height, float correlation,
             int timeSpan, float noise) override {
        return script().answer({std::vector<double>(samples, samples + 2 * columns), columns, gradient,
                                height, correlation, timeSpan, noise});
    }
    void reset() override { ++script().resets; }
};

using ScriptedConsumer = FaciorTest::WithScriptedCore<HorizontalEyeDetection_Consumer, ScriptedCore>;
using ScriptedBoardZero = FaciorTest::WithScriptedCore<HorizontalEyeDetection, ScriptedCore>;
using FaciorTest::number;
using FaciorTest::set;

const std::vector<int> CHANNELS = {F7, F8};

// One 8-sample block, F7 then F8: one epoch.
Matrix<double> epochBlock(double f7 = 4200, double f8 = 4100) {
    return ZuvTest::makeBlock(2, 8, [&](unsigned r, unsigned c) { return (r == 0 ? f7 : f8) + c; });
}

class HorizontalEyeFraming : public ::testing::Test {
protected:
    // As the engine main thread starts a user's clone.
    template <typename D> D* start(DetectionHarness& h) {
        D* d = h.start(std::make_unique<D>(script), CHANNELS);
        d->clearOptimization();
        return d;
    }
    template <typename D> D* start() { return start<D>(harness); }

    ZuvTest::TempDir dir;
    ZuvTest::ScopedWorkingDir cwd{dir.path()};
    CoreScript script;
    DetectionHarness harness;
};

TEST_F(HorizontalEyeFraming, EachClassWritesItsOwnDefaultsAndDerivesTheSensitivity) {
    const std::vector<std::string> names = {
        "he-version",          "he-epoch_length",   "he-epoch_step",
        "he-gradient_th",      "he-height_th",      "he-corr_th",
        "he-time_th",          "he-noise_th",       "he-gradient_th_full",
        "he-gradient_th_zero", "he-height_th_full", "he-height_th_zero",
        "he-corr_th_full",     "he-corr_th_zero",   "he-horieye_sensitivity",
        "he-slider_flag"};
    const std::vector<double> boardZero = {1.2, 0.0625, 0.0625, 4,   100,  -0.3, 4,   20,
                                           2,   6,      60,     140, -0.2, -0.3, 500, 0};
    const std::vector<double> consumer = {1.2, 0.0625, 0.0625, 8.5, 115,  -0.2, 4,   20,
                                          1.5, 16,     30,     200, -0.1, -0.3, 500, 0};
    {
        start<ScriptedBoardZero>();
        for (size_t i = 0; i < names.size(); ++i)
            EXPECT_DOUBLE_EQ(number(harness, names[i]), boardZero[i]) << names[i];
    }
    DetectionHarness other;
    start<ScriptedConsumer>(other);
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_DOUBLE_EQ(number(other, names[i]), consumer[i]) << names[i];
    ZuvVariant* reset = other.stored("he-resetFromBlink");
    ASSERT_NE(reset, nullptr);
    EXPECT_EQ(reset->type(), ZuvVariant::Type::Int);
    EXPECT_EQ(reset->toInt(), 0);
    EXPECT_EQ(other.stored("he-horieye_sensitivity")->type(), ZuvVariant::Type::Double);

    ASSERT_EQ(script.setUps.size(), 2u);
    EXPECT_EQ(script.setUps[1].rate, 256);
    EXPECT_EQ(script.setUps[1].channels, 2);
    EXPECT_EQ(script.setUps[1].samplesPerEpoch, 16);
}

TEST_F(HorizontalEyeFraming, TheCoreGetsUpsampledEpochsAndTheStoredThresholds) {
    start<ScriptedConsumer>();
    harness.feed(epochBlock());
    harness.feed(epochBlock(4300, 4000));
    ASSERT_EQ(script.steps.size(), 2u);
    const CoreScript::Step& first = script.steps[0];
    EXPECT_EQ(first.columns, 16);
    EXPECT_FLOAT_EQ(first.gradient, 8.5f);
    EXPECT_FLOAT_EQ(first.height, 115);
    EXPECT_FLOAT_EQ(first.correlation, -0.2f);
    EXPECT_EQ(first.timeSpan, 1024);
    EXPECT_FLOAT_EQ(first.noise, 20);
    // F7 row then F8 row; the very first sample is joined to 0.
    EXPECT_EQ(first.samples[0], 2100);
    EXPECT_EQ(first.samples[1], 4200);
    EXPECT_EQ(first.samples[2], 4200.5);
    EXPECT_EQ(first.samples[16], 2050);
    EXPECT_EQ(first.samples[31], 4107);
    // The next epoch is joined to the last sample of this one.
    EXPECT_EQ(script.steps[1].samples[0], (4207 + 4300) / 2.0);
    EXPECT_EQ(script.steps[1].samples[16], (4107 + 4000) / 2.0);
}

TEST_F(HorizontalEyeFraming, SensitivityModeSetsTheThresholdsOnceAndThresholdModeFollows) {
    struct Case {
        bool consumer;
        float sensitivity;
        float gradient, height, correlation;
        double derived; // what threshold mode then writes back
    };
    const Case cases[] = {{true, 500, 8.75f, 115, -0.2f, 500},
                          {false, 500, 4, 100, -0.25f, 500},
                          {true, 1500, 1.5f, 30, -0.1f, 1000},
                          {true, -20, 16, 200, -0.3f, 0},
                          {false, 1000, 2, 60, -0.2f, 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.consumer ? "consumer " : "board 0 ") << c.sensitivity);
        script = CoreScript();
        DetectionHarness h;
        if (c.consumer)
            start<ScriptedConsumer>(h);
        else
            start<ScriptedBoardZero>(h);
        h.feed(epochBlock());
        // As ZE_FaciorSetThreshold does: the flag, then the sensitivity.
        set(h, "he-slider_flag", ZuvVariant(1.0f));
        set(h, "he-horieye_sensitivity", ZuvVariant(c.sensitivity));
        h.feed(epochBlock());
        ASSERT_EQ(script.steps.size(), 2u);
        EXPECT_FLOAT_EQ(script.steps[1].gradient, c.gradient);
        EXPECT_FLOAT_EQ(script.steps[1].height, c.height);
        EXPECT_FLOAT_EQ(script.steps[1].correlation, c.correlation);
        EXPECT_DOUBLE_EQ(number(h, "he-gradient_th"), static_cast<double>(c.gradient));
        EXPECT_DOUBLE_EQ(number(h, "he-height_th"), static_cast<double>(c.height));
        EXPECT_DOUBLE_EQ(number(h, "he-corr_th"), static_cast<double>(c.correlation));
        ZuvVariant* flag = h.stored("he-slider_flag");
        EXPECT_EQ(flag->type(), ZuvVariant::Type::Int);
        EXPECT_EQ(flag->toInt(), 0);
        EXPECT_DOUBLE_EQ(number(h, "he-horieye_sensitivity"), c.sensitivity) << "not yet re-derived";

        h.feed(epochBlock());
        EXPECT_FLOAT_EQ(script.steps[2].gradient, c.gradient) << "threshold mode reads them back";
        EXPECT_NEAR(number(h, "he-horieye_sensitivity"), c.derived, 1e-3);
    }
}

TEST_F(HorizontalEyeFraming, ThresholdsSetDirectlyTakeEffectAndMoveTheSensitivity) {
    start<ScriptedConsumer>();
    harness.feed(epochBlock());
    set(harness, "he-height_th", ZuvVariant(65.0f));
    set(harness, "he-gradient_th", ZuvVariant(3.0f));
    harness.feed(epochBlock());
    EXPECT_FLOAT_EQ(script.steps[1].height, 65);
    EXPECT_FLOAT_EQ(script.steps[1].gradient, 3);
    EXPECT_NEAR(number(harness, "he-horieye_sensitivity"), 794.1176, 1e-3);

    // A height range with equal ends derives no sensitivity: the stored one stays.
    set(harness, "he-height_th_full", ZuvVariant(90.0));
    set(harness, "he-height_th_zero", ZuvVariant(90.0));
    harness.feed(epochBlock());
    EXPECT_NEAR(number(harness, "he-horieye_sensitivity"), 794.1176, 1e-3);
    EXPECT_EQ(script.steps.size(), 3u) << "the epoch itself is analysed";
}

TEST_F(HorizontalEyeFraming, OnlyVersionOnePointTwoAsADoubleKeepsTheProfile) {
    struct Case {
        ZuvVariant version;
        bool kept;
    };
    const Case cases[] = {{ZuvVariant(1.2), true}, {ZuvVariant(1.0), false}, {ZuvVariant(1.2f), false}};
    for (const Case& c : cases) {
        auto profile = std::make_unique<HashTableProfile>();
        profile->set(parameterKey("he-version"), new ZuvVariant(c.version));
        profile->set(parameterKey("he-gradient_th"), new ZuvVariant(3.0));
        DetectionHarness h;
        h.start(std::make_unique<ScriptedConsumer>(script), CHANNELS, "", std::move(profile));
        EXPECT_DOUBLE_EQ(number(h, "he-gradient_th"), c.kept ? 3.0 : 8.5) << c.version.toDouble();
        EXPECT_DOUBLE_EQ(number(h, "he-version"), 1.2);
        if (c.kept) {
            // The keys a version-1.2 profile lacks read as this class's defaults.
            h.feed(epochBlock());
            EXPECT_FLOAT_EQ(script.steps.back().height, 115);
            EXPECT_FLOAT_EQ(script.steps.back().gradient, 3);
            EXPECT_DOUBLE_EQ(number(h, "he-height_th_zero"), 200);
        }
    }
}

TEST_F(HorizontalEyeFraming, PositionsArePublishedOnlyWhenTheyChange) {
    script.answers = {-1, -1, 0, 1, 1, -1};
    start<ScriptedConsumer>();
    const std::string log = ZuvTest::logged([&] {
        harness.feed(epochBlock());
        EXPECT_EQ(harness.state().eyeLocX, -1.0f);
        harness.state().eyeLocX = 0.5f; // a second write would show
        harness.feed(epochBlock());
        EXPECT_EQ(harness.state().eyeLocX, 0.5f);
        harness.feed(epochBlock());
        EXPECT_EQ(harness.state().eyeLocX, 0.0f);
        harness.feed(epochBlock());
        EXPECT_EQ(harness.state().eyeLocX, 1.0f);
        harness.state().eyeLocX = 0.5f;
        harness.feed(epochBlock());
        EXPECT_EQ(harness.state().eyeLocX, 0.5f);
        harness.feed(epochBlock());
        EXPECT_EQ(harness.state().eyeLocX, -1.0f);
    });
    EXPECT_EQ(ZuvTest::count(log, "Algo_HoriEye Left -1"), 2);
    EXPECT_EQ(ZuvTest::count(log, "Algo_HoriEye Center 0"), 1);
    EXPECT_EQ(ZuvTest::count(log, "Algo_HoriEye Right 1"), 1);
}

TEST_F(HorizontalEyeFraming, ResetFromBlinkRecentresSkipsTheEpochAndIsCleared) {
    script.answers = {-1, -1, -1};
    HorizontalEyeDetection* d = start<ScriptedConsumer>();
    harness.feed(epochBlock(4200, 4100));
    ASSERT_EQ(harness.state().eyeLocX, -1.0f);

    set(harness, "he-resetFromBlink", ZuvVariant(1));
    Matrix<double> none = epochBlock(9000, 9000);
    // No epoch in the block, or the disabled flush: nothing happens, the
    // reset stays pending.
    d->detect(none, BufferedDetection::SEGMENT_NONE);
    d->detect(none, BufferedDetection::SEGMENT_DISABLED);
    EXPECT_EQ(harness.state().eyeLocX, -1.0f);
    EXPECT_EQ(harness.stored("he-resetFromBlink")->toInt(), 1);
    EXPECT_EQ(script.resets, 0);
    EXPECT_EQ(script.steps.size(), 1u);

    const std::string log = ZuvTest::logged([&] { harness.feed(epochBlock(5000, 5000)); });
    EXPECT_EQ(harness.state().eyeLocX, 0.0f);
    EXPECT_EQ(d->publishedPosition(), 0);
    EXPECT_EQ(script.resets, 1);
    EXPECT_EQ(script.steps.size(), 1u) << "the epoch is not analysed";
    EXPECT_EQ(harness.stored("he-resetFromBlink")->type(), ZuvVariant::Type::Int);
    EXPECT_EQ(harness.stored("he-resetFromBlink")->toInt(), 0);
    EXPECT_EQ(ZuvTest::count(log, "Algo_HoriEye Center: Reset from Blink 0"), 1);

    // The interpolator kept the samples of the last analysed epoch.
    harness.feed(epochBlock(4300, 4000));
    ASSERT_EQ(script.steps.size(), 2u);
    EXPECT_EQ(script.steps[1].samples[0], (4207 + 4300) / 2.0);
    EXPECT_EQ(harness.state().eyeLocX, -1.0f) << "the core's next answer is published again";
}

TEST_F(HorizontalEyeFraming, StopDropsTheCoreAndInitBuildsANewOne) {
    HorizontalEyeDetection* d = start<ScriptedConsumer>();
    harness.feed(epochBlock());
    EXPECT_TRUE(d->hasInterpolator());
    EXPECT_EQ(script.alive, 1);
    EXPECT_EQ(d->stop(), 0);
    EXPECT_FALSE(d->hasCore());
    EXPECT_FALSE(d->hasInterpolator());
    EXPECT_EQ(script.alive, 0);
    EXPECT_TRUE(d->hasSegmentStream()) << "the epoch stream stays until init";
    harness.feed(epochBlock());
    EXPECT_EQ(script.steps.size(), 1u) << "nothing is analysed without a core";
    EXPECT_EQ(d->init(), 0);
    EXPECT_EQ(script.alive, 1);
    EXPECT_EQ(script.setUps.size(), 2u);
}

TEST_F(HorizontalEyeFraming, OptimizationDisablesTheSensitivityAndTheReset) {
    HorizontalEyeDetection* d = start<ScriptedConsumer>();
    const std::string sensitivity = parameterKey("he-horieye_sensitivity");
    const std::string resetKey = parameterKey("he-resetDetection");
    const ZuvVariant value(700.0f);

    OptimizationParam_s notVital;
    notVital.enabled = true;
    notVital.faciorVitalBits = 0xffffffffu & ~16u;
    d->applyOptimization(notVital);
    EXPECT_FALSE(d->isEnabled());
    const std::string log = ZuvTest::logged([&] {
        EXPECT_EQ(d->parameterSanityCheck(sensitivity, value), 0x800);
        EXPECT_EQ(d->parameterSanityCheck(resetKey, value), 0x800);
        EXPECT_EQ(d->parameterSanityCheck(parameterKey("he-height_th"), value), 0);
    });
    EXPECT_EQ(ZuvTest::count(log, "HorizontalEyeDetection:  parameterSanityCheck failed. Detection has been "
                                  "disabled due to optimization settings."),
              2);
    // Disabled, the buffer is flushed without analysis.
    harness.feed(epochBlock());
    EXPECT_TRUE(script.steps.empty());

    OptimizationParam_s vital = notVital;
    vital.faciorVitalBits = 16;
    d->applyOptimization(vital);
    EXPECT_TRUE(d->isEnabled());
    d->applyOptimization(notVital);
    d->clearOptimization();
    EXPECT_TRUE(d->isEnabled());
    EXPECT_EQ(d->parameterSanityCheck(sensitivity, value), 0);

    // The reset key runs reset: every default back, the key itself not stored.
    set(harness, "he-height_th", ZuvVariant(70.0));
    EXPECT_EQ(d->parameterSanityCheck(resetKey, value), 0x900);
    EXPECT_DOUBLE_EQ(number(harness, "he-height_th"), 115);
    EXPECT_TRUE(d->hasCore());
}

TEST(HorizontalEyeDetection, ClonesAreFreshDetectionsOfTheSameClass) {
    HorizontalEyeDetection_Consumer consumer;
    HorizontalEyeDetection boardZero;
    std::unique_ptr<Detection> a(consumer.clone()), b(boardZero.clone());
    EXPECT_NE(dynamic_cast<HorizontalEyeDetection_Consumer*>(a.get()), nullptr);
    EXPECT_EQ(dynamic_cast<HorizontalEyeDetection_Consumer*>(b.get()), nullptr);
    EXPECT_NE(dynamic_cast<HorizontalEyeDetection*>(b.get()), nullptr);
    EXPECT_FALSE(static_cast<HorizontalEyeDetection*>(a.get())->hasCore());
    EXPECT_EQ(static_cast<BufferedDetection*>(a.get())->requestedChannels(), CHANNELS);
    EXPECT_FLOAT_EQ(static_cast<BufferedDetection*>(a.get())->segmentLength(), 0.0625f);
}

} // namespace
