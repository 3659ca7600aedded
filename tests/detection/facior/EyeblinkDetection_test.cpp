// The eye-blink detection's framing, with a scripted core behind it:
// defaults, the sensitivity protocol, what the core is given, change-only
// publication, winks first, the epoch indices that change nothing, stop and
// init, and optimization.
#include "detection/facior/EyeblinkCore.h"
#include "detection/facior/EyeblinkDetection.h"
#include "model/state/ZuvState.h"
#include "foundation/ParameterKey.h"
#include "input/ChannelTypes.h"

#include "../DetectionHarness.h"
#include "ScriptedCores.h"
#include "support/CapturedLog.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Zuvion;
using ZuvTest::DetectionHarness;

namespace {

struct CoreStep {
    std::vector<double> samples;
    int columns;
    EyeblinkThresholds thresholds;
    double rate;
};

// What the detection gave its core, and what the core answers next.
using CoreScript = FaciorTest::CoreScriptOf<CoreStep>;

class ScriptedCore : public FaciorTest::ScriptedCoreOf<EyeblinkCore, CoreScript> {
public:
    using ScriptedCoreOf::ScriptedCoreOf;
    int step(const double* samples, int columns, const EyeblinkThresholds& t, double rate) override {
        return script().answer({std::vector<double>(samples, samples + 2 * columns), columns, t, rate});
    }
};

using ScriptedFrontal = FaciorTest::WithScriptedCore<EyeblinkDetection, ScriptedCore>;
using ScriptedConsumer = FaciorTest::WithScriptedCore<EyeblinkDetection_Consumer, ScriptedCore>;
using FaciorTest::number;
using FaciorTest::set;

const std::vector<int> FRONTAL = {FP1, FP2};
const std::vector<int> CONSUMER = {AF3, AF4};

// One 4-sample block of the two electrodes: one epoch.
Matrix<double> epochBlock(double first = 4200, double second = 4100) {
    return ZuvTest::makeBlock(2, 4, [&](unsigned r, unsigned c) { return (r == 0 ? first : second) + c; });
}

const std::vector<std::string> NAMES = {"blink-version",      "blink-epoch_length", "blink-epoch_step",
                                        "blink-grad_th",      "blink-ht_th",        "blink-corr_th",
                                        "blink-time_th",      "blink-noise_th",     "blink-grad_th_full",
                                        "blink-grad_th_zero", "blink-ht_th_full",   "blink-ht_th_zero",
                                        "blink-corr_th_full", "blink-corr_th_zero", "blink-slider_flag"};

class EyeblinkFraming : public ::testing::Test {
protected:
    // As the engine main thread starts a user's clone.
    template <typename D>
    D* start(DetectionHarness& h, const std::vector<int>& channels,
             std::unique_ptr<HashTableProfile> profile = nullptr) {
        D* d = h.start(std::make_unique<D>(script), channels, "", std::move(profile));
        d->clearOptimization();
        return d;
    }
    ScriptedFrontal* start() { return start<ScriptedFrontal>(harness, FRONTAL); }

    ZuvTest::TempDir dir;
    ZuvTest::ScopedWorkingDir cwd{dir.path()};
    CoreScript script;
    DetectionHarness harness;
};

TEST_F(EyeblinkFraming, EachClassWritesItsOwnDefaultsAndDerivesTheSensitivity) {
    const std::vector<double> frontal = {1.0, 0.03125, 0.03125, 5,   50,   0.02, 0.1, 30,
                                         3,   20,      30,      200, 0.12, 0.8,  0};
    const std::vector<double> consumer = {1.0, 0.03125, 0.03125, 22,  80,  0.4, 0.1, 80,
                                          6,   40,      30,      140, 0.2, 0.7, 0};
    EyeblinkDetection* a = start();
    DetectionHarness other;
    EyeblinkDetection* b = start<ScriptedConsumer>(other, CONSUMER);
    for (size_t i = 0; i < NAMES.size(); ++i) {
        EXPECT_DOUBLE_EQ(number(harness, NAMES[i]), frontal[i]) << NAMES[i];
        EXPECT_DOUBLE_EQ(number(other, NAMES[i]), consumer[i]) << NAMES[i];
    }
    // Threshold mode: the sensitivity follows the height threshold.
    EXPECT_NEAR(number(harness, "blink-blink_sensitivity"), (50.0 - 200) / (30 - 200) * 1000, 1e-3);
    EXPECT_NEAR(number(other, "blink-blink_sensitivity"), (80.0 - 140) / (30 - 140) * 1000, 1e-3);
    EXPECT_EQ(a->requestedChannels(), FRONTAL);
    EXPECT_EQ(b->requestedChannels(), CONSUMER);
    EXPECT_FLOAT_EQ(a->segmentLength(), 0.03125f);
    EXPECT_FLOAT_EQ(a->segmentStep(), 0.03125f);
    EXPECT_EQ(script.alive, 2);

    // Only version 1.0 keeps a profile.
    for (const double version : {1.0, 1.2}) {
        auto profile = std::make_unique<HashTableProfile>();
        profile->set(parameterKey("blink-version"), new ZuvVariant(version));
        profile->set(parameterKey("blink-grad_th"), new ZuvVariant(7.0));
        DetectionHarness h;
        start<ScriptedFrontal>(h, FRONTAL, std::move(profile));
        EXPECT_DOUBLE_EQ(number(h, "blink-grad_th"), version == 1.0 ? 7.0 : 5.0) << version;
    }
}

TEST_F(EyeblinkFraming, TheCoreGetsUpsampledEpochsTheThresholdsAndTheRate) {
    start();
    harness.feed(epochBlock());
    harness.feed(epochBlock(4300, 4000));
    ASSERT_EQ(script.steps.size(), 2u);
    const CoreScript::Step& first = script.steps[0];
    EXPECT_EQ(first.columns, 8);
    EXPECT_EQ(first.rate, 256);
    EXPECT_FLOAT_EQ(first.thresholds.gradient, 5);
    EXPECT_FLOAT_EQ(first.thresholds.height, 50);
    EXPECT_FLOAT_EQ(first.thresholds.correlation, 0.02f);
    EXPECT_FLOAT_EQ(first.thresholds.time, 0.1f);
    EXPECT_FLOAT_EQ(first.thresholds.noise, 30);
    EXPECT_EQ(first.thresholds.reserved[0], 0);
    EXPECT_EQ(first.thresholds.reserved[1], 0);
    // FP1 row then FP2 row; the very first sample is joined to 0.
    EXPECT_EQ(first.samples[0], 2100);
    EXPECT_EQ(first.samples[1], 4200);
    EXPECT_EQ(first.samples[7], 4203);
    EXPECT_EQ(first.samples[8], 2050);
    EXPECT_EQ(script.steps[1].samples[0], (4203 + 4300) / 2.0);
}

TEST_F(EyeblinkFraming, TheSliderAppliesTheSensitivityOnceAndItsAbsenceMeansTheDefault) {
    struct Case {
        bool withSensitivity;
        float sensitivity;
    };
    // 880 (the table's, also when the profile lacks it) and 1000.
    for (const Case c : {Case{true, 880}, Case{false, 0}, Case{true, 1000}}) {
        SCOPED_TRACE(testing::Message() << c.withSensitivity << " " << c.sensitivity);
        script = CoreScript();
        // A version-1.0 profile: kept as it is, with or without the sensitivity.
        auto profile = std::make_unique<HashTableProfile>();
        profile->set(parameterKey("blink-version"), new ZuvVariant(1.0));
        profile->set(parameterKey("blink-slider_flag"), new ZuvVariant(1.0f));
        profile->set(parameterKey("blink-grad_th"), new ZuvVariant(5.0));
        if (c.withSensitivity)
            profile->set(parameterKey("blink-blink_sensitivity"), new ZuvVariant(c.sensitivity));
        DetectionHarness h;
        start<ScriptedFrontal>(h, FRONTAL, std::move(profile));
        EXPECT_DOUBLE_EQ(number(h, "blink-grad_th"), 5.0)
            << "the stored threshold stays until the next epoch";
        h.feed(epochBlock());
        const bool full = c.sensitivity == 1000;
        const float gradient = full ? 3.0f : 5.04f, height = full ? 30.0f : 50.4f,
                    correlation = full ? 0.12f : 0.2016f;
        ASSERT_EQ(script.steps.size(), 1u);
        EXPECT_FLOAT_EQ(script.steps[0].thresholds.gradient, gradient);
        EXPECT_FLOAT_EQ(script.steps[0].thresholds.height, height);
        EXPECT_FLOAT_EQ(script.steps[0].thresholds.correlation, correlation);
        EXPECT_DOUBLE_EQ(number(h, "blink-grad_th"), static_cast<double>(gradient));
        EXPECT_DOUBLE_EQ(number(h, "blink-ht_th"), static_cast<double>(height));
        EXPECT_DOUBLE_EQ(number(h, "blink-corr_th"), static_cast<double>(correlation));
        EXPECT_EQ(h.stored("blink-slider_flag")->type(), ZuvVariant::Type::Int);
        EXPECT_EQ(h.stored("blink-slider_flag")->toInt(), 0);
        // The next epoch reads them back and re-derives the sensitivity.
        h.feed(epochBlock());
        EXPECT_FLOAT_EQ(script.steps[1].thresholds.height, height);
        EXPECT_NEAR(number(h, "blink-blink_sensitivity"), full ? 1000 : 880, 1e-2);
    }
}

TEST_F(EyeblinkFraming, ClosingWritesBothEyelidsAndTheCentreOnce) {
    script.answers = {0, 1, 1, 0, 1};
    start();
    ZuvState& s = harness.state();
    const std::string log = ZuvTest::logged([&] {
        harness.feed(epochBlock());
        EXPECT_EQ(s.leftEyelid, 0.0f);
        s.eyeLocX = 1.0f; // looking right
        harness.feed(epochBlock());
        EXPECT_EQ(s.leftEyelid, 1.0f);
        EXPECT_EQ(s.rightEyelid, 1.0f);
        EXPECT_EQ(s.eyeLocX, 0.0f) << "closing recentres";
        s.eyeLocX = 1.0f;
        s.rightEyelid = 0.5f; // a second write would show
        harness.feed(epochBlock());
        EXPECT_EQ(s.eyeLocX, 1.0f) << "staying closed writes nothing";
        EXPECT_EQ(s.rightEyelid, 0.5f);
        harness.feed(epochBlock());
        EXPECT_EQ(s.leftEyelid, 0.0f);
        EXPECT_EQ(s.rightEyelid, 0.0f);
        EXPECT_EQ(s.eyeLocX, 1.0f) << "opening leaves the eyes where they are";
        harness.feed(epochBlock());
    });
    EXPECT_EQ(ZuvTest::count(log, "Algo_Eyeblink Closed 1"), 2);
    EXPECT_EQ(ZuvTest::count(log, "Algo_Eyeblink Open  0"), 1);
    EXPECT_EQ(ZuvTest::count(log, "Algo_HoriEye Center 0"), 2);
    EXPECT_EQ(ZuvTest::count(log, "nEyeblink 1"), 3);
    EXPECT_EQ(ZuvTest::count(log, "nEyeblink 0"), 2);
}

TEST_F(EyeblinkFraming, AWinkInTheRecordHoldsTheAnswerBack) {
    script.answers = {1, 1, 1, 0};
    EyeblinkDetection* d = start();
    ZuvState& s = harness.state();
    std::string log = ZuvTest::logged([&] {
        ZS_FaciorSetLeftWink(&s);
        s.eyeLocX = -1.0f;
        harness.feed(epochBlock());
        EXPECT_TRUE(ZS_FaciorIsLeftWink(&s)) << "the wink stays as it was written";
        EXPECT_EQ(s.eyeLocX, -1.0f) << "no recentring under a wink";
        EXPECT_EQ(d->publishedEyesClosed(), 0);
        ZS_FaciorSetRightWink(&s);
        harness.feed(epochBlock());
        EXPECT_TRUE(ZS_FaciorIsRightWink(&s));
    });
    EXPECT_EQ(ZuvTest::count(log, "Left wink overrides blink"), 1);
    EXPECT_EQ(ZuvTest::count(log, "Right wink overrides blink"), 1);
    // The wink is over: the answer that waited is published.
    ZS_FaciorSetBothEyelids(&s, 0.0f);
    harness.feed(epochBlock());
    EXPECT_EQ(s.leftEyelid, 1.0f);
    EXPECT_EQ(s.rightEyelid, 1.0f);
    EXPECT_EQ(s.eyeLocX, 0.0f);
    EXPECT_EQ(d->publishedEyesClosed(), 1);
    // An answer equal to the published one is not logged under a wink.
    ZS_FaciorSetLeftWink(&s);
    log = ZuvTest::logged([&] { harness.feed(epochBlock()); });
    EXPECT_EQ(ZuvTest::count(log, "Left wink overrides blink"), 1) << "0 differs from the published 1";
}

TEST_F(EyeblinkFraming, EpochsWithoutAnalysisAndStopChangeNothing) {
    script.answers = {1, 1, 1};
    EyeblinkDetection* d = start();
    Matrix<double> block = epochBlock();
    d->detect(block, BufferedDetection::SEGMENT_NONE);
    d->detect(block, BufferedDetection::SEGMENT_DISABLED);
    EXPECT_TRUE(script.steps.empty());
    EXPECT_FALSE(d->hasInterpolator());
    harness.feed(epochBlock());
    EXPECT_TRUE(d->hasInterpolator());
    EXPECT_EQ(d->stop(), 0);
    EXPECT_FALSE(d->hasCore());
    EXPECT_FALSE(d->hasInterpolator());
    EXPECT_EQ(script.alive, 0);
    harness.feed(epochBlock());
    EXPECT_EQ(script.steps.size(), 1u) << "nothing is analysed without a core";
    EXPECT_EQ(d->init(), 0);
    EXPECT_EQ(script.alive, 1);
    EXPECT_EQ(d->publishedEyesClosed(), 0);
}

TEST_F(EyeblinkFraming, TheBlinkBitKeepsTheDetection) {
    EyeblinkDetection* d = start();
    OptimizationParam_s param;
    param.enabled = true;
    param.faciorVitalBits = 0xffffffffu & ~2u;
    d->applyOptimization(param);
    EXPECT_FALSE(d->isEnabled());
    harness.feed(epochBlock());
    EXPECT_TRUE(script.steps.empty()) << "disabled, the buffer is flushed without analysis";
    param.faciorVitalBits = 2;
    d->applyOptimization(param);
    EXPECT_TRUE(d->isEnabled());
    d->applyOptimization(OptimizationParam_s{true, 0, 0, 0});
    d->clearOptimization();
    EXPECT_TRUE(d->isEnabled());
    // No key is refused: the base's check.
    EXPECT_EQ(d->parameterSanityCheck(parameterKey("blink-blink_sensitivity"), ZuvVariant(5.0f)), 0);
}

TEST(EyeblinkDetection, ClonesAreFreshDetectionsOfTheSameClassAndMissingChannelsFailInit) {
    EyeblinkDetection_Consumer consumer;
    EyeblinkDetection frontal;
    std::unique_ptr<Detection> a(consumer.clone()), b(frontal.clone());
    EXPECT_NE(dynamic_cast<EyeblinkDetection_Consumer*>(a.get()), nullptr);
    EXPECT_EQ(dynamic_cast<EyeblinkDetection_Consumer*>(b.get()), nullptr);
    EXPECT_NE(dynamic_cast<EyeblinkDetection*>(b.get()), nullptr);
    EXPECT_EQ(static_cast<BufferedDetection*>(a.get())->requestedChannels(), CONSUMER);

    // The consumer headsets have no FP1 and FP2.
    ZuvTest::TempDir dir;
    ZuvTest::ScopedWorkingDir cwd{dir.path()};
    DetectionHarness h;
    h.start(std::make_unique<EyeblinkDetection>(), CONSUMER);
    EXPECT_EQ(h.session->detection()->init(), 1);
}

} // namespace
