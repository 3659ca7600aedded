// The smile/clench core on signals whose truth is known: smile and clench
// bursts over the facial background, run through the smile/clench detection
// as the engine main thread drives it (16-sample blocks, one epoch each),
// with the detection's default thresholds; and a calibration at rest.
#include "detection/facior/FaciorClasses.h"
#include "detection/facior/SmileClenchCore.h"
#include "detection/facior/SmileClenchDetection.h"
#include "model/state/ZuvState.h"
#include "tools/SyntheticEyes.h"

#include "../DetectionHarness.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <vector>

using namespace Zuvion;
using namespace Zuvion::Synthetic;
using ZuvTest::DetectionHarness;

namespace {

struct Epoch {
    double end; // seconds, the epoch's last sample
    int level;  // the core's answer
    EmgPatternCore::Measures measures;
};

class SmileClenchOnRecordings : public ::testing::Test {
protected:
    // Every epoch of the recording; before each block, act(time) may reach
    // into the profile.
    template <typename Act = void (*)(double)>
    std::vector<Epoch> run(
        const Plan& plan, Act act = [](double) {}) {
        const SampleBlocks blocks = sampleBlocks(generate(plan), {}, 16);
        detection =
            harness.start(std::make_unique<Observed>(observedCore), blocks.channels, blocks.deviceInfo);
        detection->clearOptimization();
        std::vector<Epoch> epochs;
        for (const Matrix<double>& block : blocks.blocks) {
            act(ZuvTest::blockEnd(block));
            harness.feed(block);
            if (observedCore)
                epochs.push_back({ZuvTest::blockEnd(block), detection->level(), observedCore->measures()});
        }
        return epochs;
    }
    double stored(const char* name) { return harness.stored(name)->toDouble(); }

    // The detection with its real core, whose measures the test reads.
    class Observed : public SmileClenchDetection {
    public:
        explicit Observed(EmgPatternCore*& core) : m_core(core) {}

    protected:
        std::unique_ptr<SmileClenchCore> newCore() const override {
            auto core = std::make_unique<EmgPatternCore>();
            m_core = core.get();
            return core;
        }

    private:
        EmgPatternCore*& m_core;
    };

    ZuvTest::TempDir dir;
    ZuvTest::ScopedWorkingDir cwd{dir.path()};
    EmgPatternCore* observedCore = nullptr; // the detection's core, once init made it
    DetectionHarness harness;
    SmileClenchDetection* detection = nullptr;
};

// The share of the epochs wholly inside [from, to) whose level passes the test.
template <typename Test> double share(const std::vector<Epoch>& epochs, double from, double to, Test test) {
    int inside = 0, hits = 0;
    for (const Epoch& e : epochs)
        if (e.end - 0.125 >= from && e.end < to) {
            ++inside;
            hits += test(e.level) ? 1 : 0;
        }
    return inside ? static_cast<double>(hits) / inside : 0.0;
}

TEST_F(SmileClenchOnRecordings, SmilesArePositiveClenchesNegativeAndTheBackgroundNeutral) {
    // Alternating smile and clench bursts of 3 s at 0.8 to 1.2 times their
    // default strength, 3 s of background between them.
    Plan plan = facialBackgroundPlan(96, 5123);
    const double strengths[] = {1.0, 0.8, 1.2, 0.9};
    for (int i = 0; i < 16; ++i) {
        const int code = i % 2 == 0 ? FACIOR_SMILE : FACIOR_CLENCH;
        plan.events.push_back({EventKind::Expression, 1.5 + 6.0 * i, 3.0,
                               expressionAmplitude(code) * strengths[(i / 2) % 4], -1, code});
    }
    const std::vector<Epoch> epochs = run(plan);
    double smiles = 0, clenches = 0, background = 0, wrongSign = 0;
    int bursts[2] = {};
    for (const Event& ev : plan.events) {
        const bool smile = ev.expression == FACIOR_SMILE;
        const double right = share(epochs, ev.start, ev.start + ev.duration,
                                   [&](int level) { return smile ? level > 0 : level < 0; });
        const double wrong = share(epochs, ev.start, ev.start + ev.duration,
                                   [&](int level) { return smile ? level < 0 : level > 0; });
        EXPECT_GT(right, 0.8) << (smile ? "smile" : "clench") << " at " << ev.start;
        (smile ? smiles : clenches) += right;
        ++bursts[smile ? 0 : 1];
        wrongSign = std::max(wrongSign, wrong);
        // The background between this burst and the next.
        const double quiet = share(epochs, ev.start + ev.duration + 0.2, ev.start + 6.0 - 0.2,
                                   [](int level) { return level == 0; });
        EXPECT_EQ(quiet, 1.0) << "after the burst at " << ev.start;
        background += quiet;
    }
    EXPECT_LT(wrongSign, 0.1);
    std::printf("smile epochs positive %.3f, clench epochs negative %.3f, background epochs neutral %.3f, "
                "at most %.3f of a burst with the other sign\n",
                smiles / bursts[0], clenches / bursts[1], background / (bursts[0] + bursts[1]), wrongSign);
}

TEST_F(SmileClenchOnRecordings, ACalibrationAtRestAdoptsThresholdsAboveTheRestingMeasures) {
    double restingRatio = 0, restingClench = 0;
    int resting = 0;
    const std::vector<Epoch> epochs = run(facialBackgroundPlan(40, 5124), [&](double t) {
        if (t < 1.0 && detection)
            harness.profile().set(parameterKey("smile-calibration_flag"), new ZuvVariant(1));
    });
    for (const Epoch& e : epochs) {
        restingRatio = std::max(restingRatio, e.measures.smileRatio);
        restingClench = std::max(restingClench, e.measures.clench);
        ++resting;
    }
    EXPECT_EQ(harness.stored("smile-calibration_flag")->toInt(), 0) << "the calibration ended";
    // Above the highest resting measure.
    EXPECT_GT(stored("smile-smile_th"), restingRatio);
    EXPECT_GT(stored("smile-clench_th"), restingClench);
    // The sensitivities follow the adopted thresholds, and the maxima follow
    // at the same ratios.
    EXPECT_NEAR(stored("smile-smile_sensitivity"), (stored("smile-smile_th") - 3.0) / (0.5 - 3.0) * 1000,
                0.01);
    EXPECT_NEAR(stored("smile-clench_sensitivity"),
                (stored("smile-clench_th") - 100.0) / (5.0 - 100.0) * 1000, 0.01);
    EXPECT_NEAR(stored("smile-max_smile") / stored("smile-smile_th"), 2.0, 1e-4);
    EXPECT_NEAR(stored("smile-max_clench") / stored("smile-clench_th"), 2.0, 1e-4);
    std::printf("at rest (%d epochs): smile ratio up to %.3f, clench up to %.2f uV; adopted %.3f and %.2f\n",
                resting, restingRatio, restingClench, stored("smile-smile_th"), stored("smile-clench_th"));
}

TEST(EmgPatternCore, RefusesWhatItCannotRead) {
    EmgPatternCore core;
    std::vector<double> samples(8 * 32);
    float record[6] = {1.75f, 3.5f, 52.5f, 105, 0, 0};
    EXPECT_THROW(core.step(samples.data(), 0, record, 6, 8, 32), std::invalid_argument) << "not set up";
    EXPECT_THROW(core.setUp(6, 32), std::invalid_argument);
    EXPECT_THROW(core.setUp(8, 0), std::invalid_argument);
    core.setUp(8, 32);
    EXPECT_THROW(core.step(nullptr, 0, record, 6, 8, 32), std::invalid_argument);
    EXPECT_THROW(core.step(samples.data(), 0, nullptr, 6, 8, 32), std::invalid_argument);
    EXPECT_THROW(core.step(samples.data(), 0, record, 5, 8, 32), std::invalid_argument);
    EXPECT_THROW(core.step(samples.data(), 0, record, 6, 7, 32), std::invalid_argument);
    EXPECT_THROW(core.step(samples.data(), 0, record, 6, 8, 1), std::invalid_argument);
    EXPECT_EQ(core.step(samples.data(), 0, record, 6, 8, 32), 0) << "flat electrodes are neutral";
    samples[1 * 32 + 5] = NAN;
    EXPECT_EQ(core.step(samples.data(), 0, record, 6, 8, 32), 0) << "not a number decides nothing";
}

} // namespace
