// The trained facial-expression detection's hot paths, on synthetic epochs:
// - the transform chain shared by every spectrum (window, packed FFT, power)
//   over one epoch's 28 segments;
// - features plus classification of one epoch with the universal signature,
//   as a multiple of real time (8 epochs a second per user): xRealTime;
// - model training on 2 x 60 and 8 x 320 rows, as a share of the training
//   data's own duration (0.125 s per row): shareOfDataTime;
// - the blink/wink detection's step of one epoch (4 samples) for one user,
//   through a real session with blinks and winks in the data, as a multiple
//   of real time (32 epochs a second per user): xRealTime.
#include "detection/facior/BlinkWinkG3Detection.h"
#include "detection/facior/FaciorClasses.h"
#include "detection/facior/FaciorFeatures.h"
#include "detection/facior/FaciorTraining.h"
#include "detection/facior/NTFaciorClassifier.h"
#include "engine/session/UserSession.h"
#include "tests/support/RecordingEngine.h"
#include "tools/SyntheticEyes.h"
#include "tools/SyntheticRecording.h"
#include "tools/facior_signature/UniversalSignatureTrainer.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace Zuvion;

namespace {

constexpr double EPOCH_STEP_SECONDS = 0.125;

// Epochs of every expression and wink in turn over the facial background.
const std::vector<Matrix<double>>& epochs() {
    static const std::vector<Matrix<double>> all = [] {
        std::vector<Matrix<double>> out;
        const std::vector<int> channels(FACIOR_CHANNELS.begin(), FACIOR_CHANNELS.end());
        for (const auto& e :
             Synthetic::cutEpochs(Synthetic::generate(Synthetic::facialPlan(40, 3)), channels))
            out.push_back(e.samples);
        return out;
    }();
    return all;
}

const std::vector<Matrix<double>>& trainingRows() {
    static const std::vector<Matrix<double>> rows = FaciorSignature::classEpochFeatures(99, 320);
    return rows;
}

void BM_FaciorTransformChain(benchmark::State& state) {
    const Matrix<double>& epoch = epochs()[0];
    Matrix<double> segments(28, FACIOR_SEGMENT_LENGTH);
    for (unsigned r = 0; r < 28; ++r)
        for (unsigned i = 0; i < FACIOR_SEGMENT_LENGTH; ++i)
            segments(r, i) = epoch(r / 2, (r % 2) * FACIOR_SEGMENT_STEP + i);
    for (auto _ : state) {
        Matrix<double> powers = segmentPowers(segments);
        benchmark::DoNotOptimize(powers(0, 0));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 28);
}
BENCHMARK(BM_FaciorTransformChain);

void BM_FaciorEpoch(benchmark::State& state) {
    NTFaciorClassifier universal;
    universal.buildUniversal();
    FaciorDecisionState decision;
    const std::vector<Matrix<double>>& all = epochs();
    std::size_t next = 0;
    for (auto _ : state) {
        FaciorExpressions reported;
        classifyExpressions(universal, decision, extractFeatures(all[next]), reported);
        benchmark::DoNotOptimize(reported.upperPower);
        next = next + 1 == all.size() ? 0 : next + 1;
    }
    state.counters["xRealTime"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * EPOCH_STEP_SECONDS, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FaciorEpoch);

// Training on classes x rows: 2 (neutral and clench) or all 8.
void BM_FaciorTraining(benchmark::State& state) {
    const auto classCount = static_cast<std::size_t>(state.range(0));
    const auto rowCount = static_cast<unsigned>(state.range(1));
    std::vector<int> classes;
    std::vector<Matrix<double>> data;
    for (std::size_t i = 0; i < classCount; ++i) {
        classes.push_back(FACIOR_TRAINABLE_CLASSES[i]);
        data.push_back(subMatrix(trainingRows()[i], 0, rowCount - 1, 0, FACIOR_FEATURE_COUNT - 1));
    }
    for (auto _ : state) {
        NTFaciorClassifier trained;
        if (!trainClassifier(classes, data, trained))
            state.SkipWithError("training failed");
        benchmark::DoNotOptimize(trained.classCount);
    }
    const double dataSeconds = static_cast<double>(classCount * rowCount) * EPOCH_STEP_SECONDS;
    state.counters["shareOfDataTime"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * dataSeconds,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FaciorTraining)->Args({2, 60})->Args({8, 320})->Unit(benchmark::kMillisecond);

void BM_BlinkWinkEpoch(benchmark::State& state) {
    static const Synthetic::SampleBlocks blocks = Synthetic::sampleBlocks(
        Synthetic::generate(Synthetic::eyelidPlan(60, 11, Synthetic::EyeBackground::Facial)));
    ZuvTest::RecordingEngine engine;
    auto detection = std::make_unique<blinkWinkG3Detection>();
    detection->setEngine(&engine);
    UserSession session(std::make_unique<HashTableProfile>(), 1, 0, std::move(detection),
                        Synthetic::SAMPLE_RATE, blocks.channels, blocks.deviceInfo);
    std::size_t next = 0;
    for (auto _ : state) {
        Matrix<double> block = blocks.blocks[next];
        benchmark::DoNotOptimize(session.process(block));
        next = next + 1 == blocks.blocks.size() ? 0 : next + 1;
    }
    state.counters["xRealTime"] =
        benchmark::Counter(static_cast<double>(state.iterations()) / 32.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BlinkWinkEpoch);

} // namespace

BENCHMARK_MAIN();
