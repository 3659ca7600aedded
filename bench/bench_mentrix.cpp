// Mentrix signature training and detection on synthetic feature vectors.
//
// Training: neutral and four commands, one default trial each (8 s of data,
// 56 feature vectors of the 98 default features), 40 s of training data in
// all. The signature build runs on the trials' summaries; the landed pca (of
// all 280 vectors) and fitGmm (one component per class) run on the same
// vectors as references. Each reports `fractionOfData`: its time as a share
// of the 40 s of data it learns from.
//
// Accept: the detection manager's train() with new epochs, as an accepted
// training runs it (load the stored summaries, summarise the new trial, save
// it, build the signature), for the fifth class over one stored trial each of
// neutral and three commands. Its `fractionOfData` is against the same 40 s,
// `fractionOfTrial` against the accepted trial's 8 s.
//
// Detection: the class-score detector on one feature vector, with
// `realTime`: how many times faster than the one vector every 0.125 s that
// the detection receives.
//
// Detection per epoch: the whole 14-channel detection in a user session,
// trained on a synthetic session (neutral, push, pull, lift and drop, one
// 10-s trial each, through the training commands), fed the session's clean
// held-out part in the acquisition thread's 4-sample blocks. One iteration
// is one 0.125-s epoch (four blocks); `realTime` is how many users' epochs
// one core keeps up with (goal: at least 2,000).

#include "detection/mentrix/MentrixDetectionManagerG2.h"
#include "detection/mentrix/MentrixGaussianDatabase.h"
#include "detection/mentrix/MentrixGaussianTraining.h"
#include "detection/mentrix/MentrixParameters.h"
#include "detection/mentrix/MentrixScoreDetector.h"
#include "foundation/ParameterKey.h"
#include "foundation/numeric/GaussianMixture.h"
#include "foundation/numeric/Projections.h"
#include "input/ChannelTypes.h"
#include "tests/support/MentrixFeatureGenerator.h"
#include "tests/support/MentrixUser.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace Zuvion;
using Generator = ZuvTest::MentrixFeatureGenerator;

namespace {

constexpr unsigned int TRIAL_VECTORS = 56; // 8 s of data, the first second skipped
constexpr double TRIAL_SECONDS = 8.0;
constexpr double VECTOR_STEP_SECONDS = 0.125;
const std::vector<int> CODES{1, 2, 4, 8, 16};

// Neutral and four commands, each raising two cells by 6 dB.
Generator commands() {
    Generator generator(2024);
    generator.setOffset(2, {Generator::feature("O1", 10), Generator::feature("O2", 10)}, 6.0);
    generator.setOffset(4, {Generator::feature("F3", 20), Generator::feature("F4", 20)}, 6.0);
    generator.setOffset(8, {Generator::feature("T7", 5), Generator::feature("T8", 5)}, 6.0);
    generator.setOffset(16, {Generator::feature("FC5", 24), Generator::feature("FC6", 24)}, 6.0);
    return generator;
}

struct TrainingSet {
    std::vector<Matrix<double>> trials; // per class, 98 x 56
    std::vector<MentrixGaussianAlgebra> summaries;
};

const TrainingSet& trainingSet() {
    static const TrainingSet set = [] {
        Generator generator = commands();
        TrainingSet s;
        const MentrixGaussianTraining trainer;
        for (const int code : CODES) {
            s.trials.push_back(generator.draw(code, TRIAL_VECTORS));
            trainer.addTrialData(code, s.trials.back(), ones(1, TRIAL_VECTORS) * 1.7e9, s.summaries);
        }
        return s;
    }();
    return set;
}

// The time of one iteration as a share of the training data's duration.
benchmark::Counter fractionOfData() {
    return benchmark::Counter(TRIAL_SECONDS * CODES.size(),
                              benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_SignatureRun(benchmark::State& state) {
    const TrainingSet& set = trainingSet();
    const Matrix<int> table = Generator::featureTable();
    const MentrixGaussianTraining trainer;
    MentrixClassifierG2 classifier;
    bool ok = false;
    for (auto _ : state) {
        trainer.run(set.summaries, table, {}, classifier, ok);
        benchmark::DoNotOptimize(ok);
    }
    if (!ok)
        state.SkipWithError("the signature was not built");
    state.counters["fractionOfData"] = fractionOfData();
    state.counters["features"] = classifier.featureIndex().rows();
    state.counters["components"] = classifier.Coeff().cols();
}
BENCHMARK(BM_SignatureRun)->UseRealTime()->Unit(benchmark::kMillisecond);

// The landed pca of all training vectors (rows), for comparison.
void BM_SignatureReferencePca(benchmark::State& state) {
    const TrainingSet& set = trainingSet();
    Matrix<double> all;
    for (const Matrix<double>& trial : set.trials)
        all.concatByColumns(trial);
    const Matrix<double> X = transpose(all);
    Matrix<double> scores, scoreMeans, components, mean;
    int count = 0;
    for (auto _ : state) {
        pca(X, scores, scoreMeans, components, mean, &count, 0.99, true, true);
        benchmark::DoNotOptimize(scores(0, 0));
    }
    state.counters["fractionOfData"] = fractionOfData();
    state.counters["components"] = count;
}
BENCHMARK(BM_SignatureReferencePca)->UseRealTime()->Unit(benchmark::kMillisecond);

// The landed fitGmm with one component per class, for comparison.
void BM_SignatureReferenceFitGmm(benchmark::State& state) {
    const TrainingSet& set = trainingSet();
    std::vector<Matrix<double>> rows;
    for (const Matrix<double>& trial : set.trials)
        rows.push_back(transpose(trial));
    Matrix<double> weights, means;
    std::vector<Matrix<double>> covariances;
    for (auto _ : state)
        for (const Matrix<double>& X : rows) {
            fitGmm(X, 1, weights, means, covariances, true);
            benchmark::DoNotOptimize(weights(0, 0));
        }
    state.counters["fractionOfData"] = fractionOfData();
}
BENCHMARK(BM_SignatureReferenceFitGmm)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_TrainAccept(benchmark::State& state) {
    const TrainingSet& set = trainingSet();
    const int accepted = CODES.back();
    HashTableProfile stored;
    writeMentrixDefaults(stored);
    stored.set(parameterKey("mentrix-activeActions"), new ZuvVariant(2 | 4 | 8 | 16));
    const std::vector<int> storedCodes(CODES.begin(), CODES.end() - 1);
    const std::vector<MentrixGaussianAlgebra> storedSummaries(set.summaries.begin(), set.summaries.end() - 1);
    MentrixGaussianDatabase().saveClassesData(stored, storedCodes, storedSummaries, false);

    ManualClock clock;
    MentrixDetectionManagerG2 manager(hardwareConfig(), clock);
    manager.setChannels({AF3, F7, F3, FC5, T7, P7, O1, O2, P8, T8, FC6, F4, F8, AF4});
    manager.init(stored, nullptr, 128);
    // One default trial through the training step: the first second is
    // skipped, then 56 vectors are collected.
    stored.set(parameterKey("mentrix-trainingAction"), new ZuvVariant(accepted));
    stored.set(parameterKey("mentrix-trainingControl"), new ZuvVariant(static_cast<int>(MTX_START)));
    Generator generator = commands();
    const Matrix<double> vectors = generator.draw(accepted, 65);
    for (unsigned int e = 0; e < vectors.cols(); ++e) {
        Matrix<double> stamp(1, 1);
        stamp[0] = 1.7e9 + VECTOR_STEP_SECONDS * e;
        bool reset = false;
        int code = 0;
        manager.handleTrainingControl(subMatrix(vectors, 0, vectors.rows() - 1, e, e), stamp, true, stored,
                                      reset, code);
        clock.advanceMs(125);
    }
    if (manager.bufferedEpochs() != TRIAL_VECTORS) {
        state.SkipWithError("the trial was not collected");
        return;
    }
    bool built = false;
    MentrixClassifierG2 classifier;
    for (auto _ : state) {
        state.PauseTiming();
        HashTableProfile profile = stored; // every accept starts from the same stored data
        state.ResumeTiming();
        built = manager.train(profile, {}, true, classifier);
        benchmark::DoNotOptimize(built);
    }
    if (!built || classifier.numClasses() != CODES.size())
        state.SkipWithError("the signature was not built");
    state.counters["fractionOfData"] = fractionOfData();
    state.counters["features"] = classifier.featureIndex().rows();
    state.counters["components"] = classifier.Coeff().cols();
    state.counters["fractionOfTrial"] = benchmark::Counter(
        TRIAL_SECONDS, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TrainAccept)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ScoreDetectorRun(benchmark::State& state) {
    const TrainingSet& set = trainingSet();
    MentrixClassifierG2 classifier;
    bool ok = false;
    MentrixGaussianTraining().run(set.summaries, Generator::featureTable(), {}, classifier, ok);
    if (!ok) {
        state.SkipWithError("the signature was not built");
        return;
    }
    MentrixScoreDetector detector;
    detector.setClassWeights(ones(static_cast<unsigned int>(CODES.size()), 1));
    Generator generator = commands();
    const Matrix<double> vectors = generator.draw(4, 64);
    std::vector<Matrix<double>> columns;
    for (unsigned int e = 0; e < vectors.cols(); ++e)
        columns.push_back(subMatrix(vectors, 0, vectors.rows() - 1, e, e));
    Matrix<double> scores;
    unsigned int e = 0;
    for (auto _ : state) {
        detector.run(classifier, columns[e++ % columns.size()], scores);
        benchmark::DoNotOptimize(scores(0, 0));
    }
    state.counters["realTime"] =
        benchmark::Counter(VECTOR_STEP_SECONDS, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ScoreDetectorRun)->UseRealTime()->Unit(benchmark::kMicrosecond);

// A user trained for neutral and four commands on the synthetic session;
// its held-out part starts at 50 s.
constexpr double HELD_OUT_START = 50.0;

void BM_DetectionEpoch(benchmark::State& state) {
    const std::vector<int> actions{2, 4, 8, 16};
    ZuvTest::MentrixUser user(Synthetic::generate(Synthetic::trainingSessionPlan(actions, 1)));
    user.request("activeActions", 2 | 4 | 8 | 16);
    user.request("rebuildSignature", 1);
    for (std::size_t i = 0; i < CODES.size(); ++i) {
        user.playTo(Synthetic::TRIAL_SECONDS * static_cast<double>(i));
        user.train(CODES[i]);
    }
    user.playTo(HELD_OUT_START + 2.0);
    if (user.detection().manager().classifier().numClasses() != CODES.size()) {
        state.SkipWithError("the detection was not trained");
        return;
    }
    const auto& blocks = user.data().blocks;
    const std::size_t first = static_cast<std::size_t>(HELD_OUT_START * Synthetic::SAMPLE_RATE) /
                              static_cast<std::size_t>(ZuvTest::MentrixUser::BLOCK_SAMPLES);
    constexpr std::size_t BLOCKS_PER_EPOCH = 4;
    std::size_t next = first;
    for (auto _ : state) {
        for (std::size_t b = 0; b < BLOCKS_PER_EPOCH; ++b) {
            if (next >= blocks.size())
                next = first;
            Matrix<double> block = blocks[next++];
            user.session().process(block);
        }
        benchmark::DoNotOptimize(user.state().actionPower);
    }
    state.counters["realTime"] =
        benchmark::Counter(VECTOR_STEP_SECONDS, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["classes"] = user.detection().manager().classifier().numClasses();
}
BENCHMARK(BM_DetectionEpoch)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
