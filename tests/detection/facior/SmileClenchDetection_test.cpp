// The smile/clench detection's framing, with a scripted core behind it:
// defaults and the first epoch, the sensitivity protocol, what the core is
// given, publication of levels, calibration, stop and init, optimization.
#include "detection/facior/SmileClenchCore.h"
#include "detection/facior/SmileClenchDetection.h"
#include "model/state/ZuvState.h"
#include "foundation/ParameterKey.h"
#include "input/ChannelTypes.h"

#include "../DetectionHarness.h"
#include "ScriptedCores.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace Zuvion;
using ZuvTest::DetectionHarness;

namespace {

struct CoreStep {
    std::vector<double> samples;
    double fftValue;
    std::vector<float> record;
    int rows, columns;
};

// What the detection gave its core, and what the core answers next.
struct CoreScript : FaciorTest::CoreScriptOf<CoreStep> {
    // The smile and clench thresholds the core writes while calibrating.
    float adaptedSmile = 5.0f, adaptedClench = 2.0f;
    std::vector<std::pair<int, int>> setUps;
    int finished = 0;
};

class ScriptedCore : public FaciorTest::ScriptedCoreOf<SmileClenchCore, CoreScript> {
public:
    using ScriptedCoreOf::ScriptedCoreOf;
    void setUp(int channels, int samplesPerEpoch) override {
        script().setUps.emplace_back(channels, samplesPerEpoch);
    }
    int step(const double* samples, double fftValue, float* record, int length, int rows,
             int columns) override {
        const int answer = script().answer({std::vector<double>(samples, samples + rows * columns), fftValue,
                                            std::vector<float>(record, record + length), rows, columns});
        if (record[CALIBRATION_FLAG] > 0) {
            record[SMILE_THRESHOLD] = script().adaptedSmile;
            record[CLENCH_THRESHOLD] = script().adaptedClench;
        }
        return answer;
    }
    void finish() override { ++script().finished; }
};

using Scripted = FaciorTest::WithScriptedCore<SmileClenchDetection, ScriptedCore>;
using FaciorTest::number;
using FaciorTest::set;

const std::vector<int> CHANNELS = {F3, FC5, T7, O1, O2, T8, FC6, F4};

// One 16-sample block of the eight electrodes: one epoch. FC5 and FC6 carry
// a sine of the given amplitude at 56 Hz, the others a level of their own.
Matrix<double> epochBlock(double amplitude56 = 0) {
    return ZuvTest::makeBlock(8, 16, [&](unsigned r, unsigned c) {
        if (r == 1 || r == 6)
            return 4000 + amplitude56 * std::cos(2 * M_PI * 56 * c / 128.0);
        return 4000.0 + 10 * r + c;
    });
}

class SmileClenchFraming : public ::testing::Test {
protected:
    SmileClenchDetection* start(DetectionHarness& h) {
        SmileClenchDetection* d = h.start(std::make_unique<Scripted>(script), CHANNELS);
        d->clearOptimization();
        return d;
    }
    SmileClenchDetection* start() { return start(harness); }
    // n epochs of the flat block.
    void feed(int n) {
        for (int i = 0; i < n; ++i)
            harness.feed(epochBlock());
    }

    ZuvTest::TempDir dir;
    ZuvTest::ScopedWorkingDir cwd{dir.path()};
    CoreScript script;
    DetectionHarness harness;
};

TEST_F(SmileClenchFraming, TheFirstEpochTurnsTheDefaultSensitivitiesIntoThresholdsAndPublishes) {
    const std::vector<std::pair<std::string, double>> defaults = {
        {"smile-version", 1.1},        {"smile-epoch_length", 0.25},
        {"smile-epoch_step", 0.25},    {"smile-smile_th", 0},
        {"smile-max_smile", 0},        {"smile-clench_th", 0},
        {"smile-max_clench", 0},       {"smile-clench_fft_th", 0},
        {"smile-smile_th_full", 0.5},  {"smile-smile_th_zero", 3},
        {"smile-smile_factor_0", 1.1}, {"smile-smile_factor_100", 2.9},
        {"smile-clench_th_full", 5},   {"smile-clench_th_zero", 100},
        {"smile-clench_factor_0", 1},  {"smile-clench_factor_100", 3},
        {"smile-fft_th_full", 0},      {"smile-fft_th_zero", 0},
        {"smile-calibration_flag", 0}, {"smile-smile_sensitivity", 500},
        {"smile-smile_range", 50},     {"smile-clench_sensitivity", 500},
        {"smile-clench_range", 50},    {"smile-fft_sensitivity", 500},
        {"smile-slider_flag", 1}};
    SmileClenchDetection* d = start();
    for (const auto& [name, value] : defaults)
        EXPECT_DOUBLE_EQ(number(harness, name), value) << name;
    ASSERT_EQ(script.setUps.size(), 1u);
    EXPECT_EQ(script.setUps[0], std::make_pair(8, 32));
    EXPECT_EQ(d->publishedLevel(), -1);
    EXPECT_EQ(d->calibrationTime(), -1.0f);
    harness.state().lowerFaceType = 999;

    feed(1);
    ASSERT_EQ(script.steps.size(), 1u);
    EXPECT_EQ(script.steps[0].record, (std::vector<float>{1.75f, 3.5f, 52.5f, 105.0f, 0.0f, 0.0f}));
    EXPECT_DOUBLE_EQ(number(harness, "smile-smile_th"), 1.75);
    EXPECT_DOUBLE_EQ(number(harness, "smile-max_smile"), 3.5);
    EXPECT_DOUBLE_EQ(number(harness, "smile-clench_th"), 52.5);
    EXPECT_DOUBLE_EQ(number(harness, "smile-max_clench"), 105);
    EXPECT_DOUBLE_EQ(number(harness, "smile-clench_fft_th"), 0);
    EXPECT_EQ(harness.stored("smile-slider_flag")->type(), ZuvVariant::Type::Int);
    EXPECT_EQ(harness.stored("smile-slider_flag")->toInt(), 0);
    // Published at once: neutral, as the core answered 0.
    EXPECT_EQ(harness.state().lowerFaceType, 1);
    EXPECT_EQ(harness.state().lowerFacePower, 0.0f);

    // Threshold mode derives the sensitivities back; the FFT range has equal
    // ends, so its sensitivity keeps the stored 500.
    feed(1);
    EXPECT_NEAR(number(harness, "smile-smile_sensitivity"), 500, 1e-3);
    EXPECT_NEAR(number(harness, "smile-smile_range"), 50, 1e-3);
    EXPECT_NEAR(number(harness, "smile-clench_sensitivity"), 500, 1e-3);
    EXPECT_NEAR(number(harness, "smile-clench_range"), 50, 1e-3);
    EXPECT_DOUBLE_EQ(number(harness, "smile-fft_sensitivity"), 500);
    EXPECT_DOUBLE_EQ(number(harness, "smile-clench_fft_th"), 0);
}

TEST_F(SmileClenchFraming, SensitivitiesAndRatiosSetTheThresholdPairs) {
    struct Case {
        float sensitivity, ratio, threshold, maximum;
    };
    for (const Case c : {Case{1000, 100, 0.5f, 1.45f}, Case{0, 0, 3.0f, 3.3f}}) {
        SCOPED_TRACE(c.sensitivity);
        script = CoreScript();
        DetectionHarness h;
        start(h);
        h.feed(epochBlock());
        set(h, "smile-slider_flag", ZuvVariant(1.0f));
        set(h, "smile-smile_sensitivity", ZuvVariant(c.sensitivity));
        set(h, "smile-smile_range", ZuvVariant(c.ratio));
        h.feed(epochBlock());
        EXPECT_FLOAT_EQ(script.steps[1].record[0], c.threshold);
        EXPECT_FLOAT_EQ(script.steps[1].record[1], c.maximum);
        EXPECT_NEAR(number(h, "smile-smile_th"), c.threshold, 1e-6);
        EXPECT_NEAR(number(h, "smile-max_smile"), c.maximum, 1e-6);
        EXPECT_FLOAT_EQ(script.steps[1].record[2], 52.5f) << "the clench pair stays";
    }
}

TEST_F(SmileClenchFraming, TheCoreGetsTheUpsampledEpochAndTheFftValueOfFc5AndFc6) {
    start();
    harness.feed(epochBlock(8.0));
    ASSERT_EQ(script.steps.size(), 1u);
    const CoreScript::Step& s = script.steps[0];
    EXPECT_EQ(s.rows, 8);
    EXPECT_EQ(s.columns, 32);
    EXPECT_NEAR(s.fftValue, 8.0, 1e-9);
    // Row F3: 4000 + c, joined to 0 before the first sample.
    EXPECT_EQ(s.samples[0], 2000);
    EXPECT_EQ(s.samples[1], 4000);
    EXPECT_EQ(s.samples[2], 4000.5);
    EXPECT_EQ(s.samples[32 * 2 + 1], 4020) << "row T7";
    harness.feed(epochBlock());
    EXPECT_NEAR(script.steps[1].fftValue, 0.0, 1e-9);
}

TEST_F(SmileClenchFraming, LevelsBecomeSmileClenchOrNeutralWithTheirPower) {
    script.answers = {37, 37, -250, 0, 100};
    start();
    ZuvState& s = harness.state();
    feed(1);
    EXPECT_EQ(s.lowerFaceType, 128);
    EXPECT_FLOAT_EQ(s.lowerFacePower, 0.37f);
    s.lowerFacePower = 0.9f; // a second write would show
    feed(1);
    EXPECT_FLOAT_EQ(s.lowerFacePower, 0.9f) << "an unchanged level is not written again";
    feed(1);
    EXPECT_EQ(s.lowerFaceType, 256);
    EXPECT_FLOAT_EQ(s.lowerFacePower, 2.5f);
    feed(1);
    EXPECT_EQ(s.lowerFaceType, 1);
    EXPECT_EQ(s.lowerFacePower, 0.0f);
    feed(1);
    EXPECT_EQ(s.lowerFaceType, 128);
    EXPECT_FLOAT_EQ(s.lowerFacePower, 1.0f);
}

TEST_F(SmileClenchFraming, ACalibrationAdoptsTheCoresThresholdsWithinTheirRanges) {
    SmileClenchDetection* d = start();
    set(harness, "smile-calibration_flag", ZuvVariant(1));
    // The time starts at -1 and grows by 0.25 an epoch: 124 epochs to 30.
    feed(123);
    EXPECT_FLOAT_EQ(d->calibrationTime(), 29.75f);
    EXPECT_EQ(script.steps.back().record[5], 1.0f);
    EXPECT_DOUBLE_EQ(number(harness, "smile-smile_th"), 1.75);
    feed(1);
    EXPECT_EQ(d->calibrationTime(), 0.0f);
    EXPECT_EQ(harness.stored("smile-calibration_flag")->type(), ZuvVariant::Type::Int);
    EXPECT_EQ(harness.stored("smile-calibration_flag")->toInt(), 0);
    // The core's 5.0 clamped to 3.0 (zero sensitivity), its 2.0 to 5.0 (full).
    EXPECT_DOUBLE_EQ(number(harness, "smile-smile_th"), 3.0);
    EXPECT_NEAR(number(harness, "smile-max_smile"), 6.0, 1e-5);
    EXPECT_DOUBLE_EQ(number(harness, "smile-clench_th"), 5.0);
    EXPECT_NEAR(number(harness, "smile-max_clench"), 10.0, 1e-5);
    EXPECT_NEAR(number(harness, "smile-smile_sensitivity"), 0, 1e-3);
    EXPECT_NEAR(number(harness, "smile-clench_sensitivity"), 1000, 1e-3);
    EXPECT_DOUBLE_EQ(number(harness, "smile-fft_sensitivity"), 500) << "the FFT range says nothing";
    feed(1);
    EXPECT_FLOAT_EQ(script.steps.back().record[0], 3.0f) << "the adopted thresholds are in force";
    EXPECT_EQ(script.steps.back().record[5], 0.0f);
    EXPECT_EQ(d->calibrationTime(), 0.0f);
}

TEST_F(SmileClenchFraming, APausedCalibrationKeepsItsTime) {
    SmileClenchDetection* d = start();
    set(harness, "smile-calibration_flag", ZuvVariant(1));
    feed(60);
    EXPECT_FLOAT_EQ(d->calibrationTime(), 14.0f);
    set(harness, "smile-calibration_flag", ZuvVariant(0));
    feed(200);
    EXPECT_FLOAT_EQ(d->calibrationTime(), 14.0f);
    EXPECT_DOUBLE_EQ(number(harness, "smile-smile_th"), 1.75);
    set(harness, "smile-calibration_flag", ZuvVariant(2));
    feed(63);
    EXPECT_FLOAT_EQ(d->calibrationTime(), 29.75f);
    feed(1);
    EXPECT_EQ(d->calibrationTime(), 0.0f);
    EXPECT_DOUBLE_EQ(number(harness, "smile-smile_th"), 3.0);
}

TEST_F(SmileClenchFraming, StopFinishesTheCoreAndInitStartsAgain) {
    script.answers = {20};
    SmileClenchDetection* d = start();
    feed(1);
    EXPECT_EQ(d->publishedLevel(), 20);
    EXPECT_EQ(d->stop(), 0);
    EXPECT_EQ(script.finished, 1);
    EXPECT_EQ(script.alive, 0);
    EXPECT_FALSE(d->hasInterpolator());
    feed(1);
    EXPECT_EQ(script.steps.size(), 1u) << "nothing is analysed without a core";
    Matrix<double> block = epochBlock();
    EXPECT_EQ(d->init(), 0);
    d->detect(block, BufferedDetection::SEGMENT_NONE);
    d->detect(block, BufferedDetection::SEGMENT_DISABLED);
    EXPECT_EQ(script.steps.size(), 1u);
    EXPECT_EQ(d->publishedLevel(), -1);
    EXPECT_EQ(d->calibrationTime(), -1.0f);
    EXPECT_EQ(script.setUps.size(), 2u);
}

TEST_F(SmileClenchFraming, TheSmileBitAloneKeepsTheDetection) {
    SmileClenchDetection* d = start();
    OptimizationParam_s param;
    param.enabled = true;
    param.faciorVitalBits = 256; // clench only
    d->applyOptimization(param);
    EXPECT_FALSE(d->isEnabled());
    param.faciorVitalBits = 128;
    d->applyOptimization(param);
    EXPECT_TRUE(d->isEnabled());
    param.faciorVitalBits = 0;
    d->applyOptimization(param);
    d->clearOptimization();
    EXPECT_TRUE(d->isEnabled());
}

TEST(SmileClenchDetection, BothClassesShareChannelsAndDefaults) {
    SmileClenchDetection_Consumer consumer;
    SmileClenchDetection plain;
    std::unique_ptr<Detection> a(consumer.clone()), b(plain.clone());
    EXPECT_NE(dynamic_cast<SmileClenchDetection_Consumer*>(a.get()), nullptr);
    EXPECT_EQ(dynamic_cast<SmileClenchDetection_Consumer*>(b.get()), nullptr);
    EXPECT_EQ(static_cast<BufferedDetection*>(a.get())->requestedChannels(), CHANNELS);
    EXPECT_EQ(static_cast<BufferedDetection*>(b.get())->requestedChannels(), CHANNELS);
    EXPECT_FLOAT_EQ(static_cast<BufferedDetection*>(a.get())->segmentLength(), 0.125f);
    HashTableProfile p1, p2;
    consumer.setDefaultParameters(&p1);
    plain.setDefaultParameters(&p2);
    std::vector<std::string> k1, k2;
    p1.listKeys(k1);
    p2.listKeys(k2);
    EXPECT_EQ(k1, k2);
    EXPECT_EQ(k1.size(), 25u);
}

} // namespace
