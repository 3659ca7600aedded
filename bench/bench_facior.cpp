// The trained facial-expression detection's hot paths, on synthetic epochs:
// - the transform chain shared by every spectrum (window, packed FFT, power)
//   over one epoch's 28 segments;
// - features plus classification of one epoch with the universal signature,
//   as a multiple of real time (8 epochs a second per user): xRealTime;
// - model training on 2 x 60 and 8 x 320 rows, as a share of the training
//   data's own duration (0.125 s per row): shareOfDataTime, with the minor
//   page faults per run: pageFaults;
// - the detection's whole per-epoch step for one user (profile reads, state
//   writes), as a multiple of real time: xRealTime;
// - the epoch that accepts a 60-row training run (store, train on every
//   stored row, save), as a share of the trained rows' duration:
//   shareOfDataTime, with neutral alone stored or all eight classes full.
// - the horizontal-eye detection's step for one user, one 8-sample block
//   making one epoch, as a multiple of real time (16 epochs a second).
// - the blink/wink detection's step of one epoch (4 samples) for one user,
//   through a real session with blinks and winks in the data, as a multiple
//   of real time (32 epochs a second per user): xRealTime.
// - the three Facior detections that the factories register for board 3
//   (blink/wink, trained Facior, horizontal eye) of one user together, in
//   one session as the engine's chain holds them, fed the 4-sample blocks of
//   a Facior session (training stretches, blinks, winks, looks, expressions),
//   as a multiple of real time: xRealTime.
// - each detection that no factory registers (the eye-blink detection and
//   its consumer form, the smile/clench detection and its consumer form)
//   alone for one user, fed 4-sample blocks of eyelids or facial
//   expressions, as a multiple of real time: xRealTime.
#include "assembly/CompositeDetection.h"
#include "assembly/DetectionFactories.h"
#include "detection/facior/BlinkWinkG3Detection.h"
#include "detection/facior/EyeblinkDetection.h"
#include "detection/facior/FaciorClasses.h"
#include "detection/facior/FaciorFeatures.h"
#include "detection/facior/FaciorTraining.h"
#include "detection/facior/HorizontalEyeDetection.h"
#include "detection/facior/NTFaciorClassifier.h"
#include "detection/facior/NTFaciorDatabase.h"
#include "detection/facior/NTFaciorDetection.h"
#include "detection/facior/NTFaciorParameters.h"
#include "detection/facior/SmileClenchDetection.h"
#include "engine/session/UserSession.h"
#include "input/ChannelTypes.h"
#include "model/ZuvProfile.h"
#include "tests/support/RecordingEngine.h"
#include "tools/SyntheticEyes.h"
#include "tools/SyntheticRecording.h"
#include "tools/facior_signature/UniversalSignatureTrainer.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <sys/resource.h>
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

long minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Training on classes x rows: 2 (neutral and clench) or all 8. Page faults
// at every run show a heap handed back to the system and taken again.
void BM_FaciorTraining(benchmark::State& state) {
    const auto classCount = static_cast<std::size_t>(state.range(0));
    const auto rowCount = static_cast<unsigned>(state.range(1));
    std::vector<int> classes;
    std::vector<Matrix<double>> data;
    for (std::size_t i = 0; i < classCount; ++i) {
        classes.push_back(FACIOR_TRAINABLE_CLASSES[i]);
        data.push_back(subMatrix(trainingRows()[i], 0, rowCount - 1, 0, FACIOR_FEATURE_COUNT - 1));
    }
    const long faultsBefore = minorFaults();
    for (auto _ : state) {
        NTFaciorClassifier trained;
        if (!trainClassifier(classes, data, trained))
            state.SkipWithError("training failed");
        benchmark::DoNotOptimize(trained.classCount);
    }
    state.counters["pageFaults"] = benchmark::Counter(static_cast<double>(minorFaults() - faultsBefore),
                                                      benchmark::Counter::kAvgIterations);
    const double dataSeconds = static_cast<double>(classCount * rowCount) * EPOCH_STEP_SECONDS;
    state.counters["shareOfDataTime"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * dataSeconds,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FaciorTraining)->Args({2, 60})->Args({8, 320})->Unit(benchmark::kMillisecond);

// One user's session around a fresh detection, on list A's channels.
struct FaciorUser {
    explicit FaciorUser(std::unique_ptr<HashTableProfile> profile) {
        static const std::vector<int> channels =
            Synthetic::sampleBlocks(Synthetic::generate(Synthetic::facialBackgroundPlan(1, 1))).channels;
        auto owned = std::make_unique<NTFaciorDetection>();
        detection = owned.get();
        session =
            std::make_unique<UserSession>(std::move(profile), 1, 0, std::move(owned), 128, channels, "");
        detection->clearOptimization();
    }
    void set(const char* name, int value) {
        session->profile()->set(faciorParameterKey(name), new ZuvVariant(value));
    }

    std::unique_ptr<UserSession> session;
    NTFaciorDetection* detection = nullptr;
};

void BM_FaciorDetectionEpoch(benchmark::State& state) {
    FaciorUser user(std::make_unique<HashTableProfile>());
    std::vector<Matrix<double>> all = epochs();
    std::size_t next = 0;
    for (auto _ : state) {
        user.detection->detect(all[next], 0);
        benchmark::DoNotOptimize(user.session->state()->lowerFacePower);
        next = next + 1 == all.size() ? 0 : next + 1;
    }
    state.counters["xRealTime"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * EPOCH_STEP_SECONDS, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FaciorDetectionEpoch);

constexpr std::size_t RUN_EPOCHS = 81;

// Epochs of a smile held for 12 s: a whole training run.
const std::vector<Matrix<double>>& smileRun() {
    static const std::vector<Matrix<double>> run = [] {
        Synthetic::Plan plan = Synthetic::facialBackgroundPlan(12, 8);
        plan.events.push_back({Synthetic::EventKind::Expression, 0, 12,
                               Synthetic::expressionAmplitude(FACIOR_SMILE), -1, FACIOR_SMILE});
        std::vector<Matrix<double>> out;
        const std::vector<int> channels(FACIOR_CHANNELS.begin(), FACIOR_CHANNELS.end());
        for (const auto& e : Synthetic::cutEpochs(Synthetic::generate(plan), channels))
            out.push_back(e.samples);
        return out;
    }();
    return run;
}

// Accepting a smile run of 60 rows over stored rows: neutral's 60 (0), or
// all eight classes holding 320 after it (1). Wall time: the engine thread
// waits for the whole step, whichever threads the linear algebra uses.
void BM_FaciorAcceptEpoch(benchmark::State& state) {
    const bool full = state.range(0) != 0;
    const unsigned runRows = 60;
    HashTableProfile stored;
    stored.set(faciorParameterKey("version"), new ZuvVariant(NTFACIOR_VERSION));
    unsigned storedRows = 0;
    for (std::size_t i = 0; i < (full ? FACIOR_TRAINABLE_CLASSES.size() : 1); ++i) {
        const int c = FACIOR_TRAINABLE_CLASSES[i];
        const unsigned rows = !full    ? runRows
                              : c == 2 ? NTFaciorDetectionManager::MAX_EPOCHS - runRows
                                       : NTFaciorDetectionManager::MAX_EPOCHS;
        const Matrix<double> data = subMatrix(trainingRows()[i], 0, rows - 1, 0, FACIOR_FEATURE_COUNT - 1);
        NTFaciorDatabase().saveClassesData({c}, stored, {data}, {zeros(rows, 1)});
        storedRows += rows;
    }
    const std::vector<Matrix<double>>& run = smileRun();
    for (auto _ : state) {
        state.PauseTiming();
        FaciorUser user(std::make_unique<HashTableProfile>(stored));
        user.set("trainingExpression", FACIOR_SMILE);
        user.set("trainingControl", FCR_START);
        // 2.625 .. 10.0 s of data collect the rows; the next epoch ends the run.
        for (std::size_t i = 0; i < RUN_EPOCHS; ++i) {
            Matrix<double> epoch = run[i];
            user.detection->detect(epoch, 0);
        }
        if (user.detection->manager().collectedRowCount() != runRows)
            state.SkipWithError("the run collected another number of rows");
        user.set("trainingControl", FCR_ACCEPT);
        Matrix<double> epoch = run[0];
        state.ResumeTiming();
        user.detection->detect(epoch, 0);
        state.PauseTiming();
        if (user.session->profile()->get(faciorParameterKey("trainingControl"))->toInt() != FCR_NONE)
            state.SkipWithError("the accept did not end the run");
        user.session.reset();
        state.ResumeTiming();
    }
    const double dataSeconds = static_cast<double>(storedRows + runRows) * EPOCH_STEP_SECONDS;
    state.counters["shareOfDataTime"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * dataSeconds,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FaciorAcceptEpoch)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
// Blocks of four samples, as the engine main thread hands them on: the
// time one block stands for.
constexpr double BLOCK_SECONDS = 4.0 / Synthetic::SAMPLE_RATE;

// Runs the user's session over the blocks, one block an iteration.
void runBlocks(benchmark::State& state, UserSession& session, const std::vector<Matrix<double>>& blocks) {
    std::size_t next = 0;
    for (auto _ : state) {
        Matrix<double> block = blocks[next];
        benchmark::DoNotOptimize(session.process(block));
        next = next + 1 == blocks.size() ? 0 : next + 1;
    }
    state.counters["xRealTime"] = benchmark::Counter(static_cast<double>(state.iterations()) * BLOCK_SECONDS,
                                                     benchmark::Counter::kIsRate);
}

void BM_HorizontalEyeEpoch(benchmark::State& state) {
    constexpr double EYE_EPOCH_SECONDS = 0.0625;
    const std::vector<int> channels = {F7, F8};
    // Looks and blinks, 8 samples a block: every block is one epoch.
    const std::vector<Matrix<double>> blocks =
        Synthetic::sampleBlocks(Synthetic::generate(Synthetic::eyeMovementPlan(60, 29)), channels, 8).blocks;
    UserSession session(std::make_unique<HashTableProfile>(), 1, 0,
                        std::make_unique<HorizontalEyeDetection_Consumer>(), Synthetic::SAMPLE_RATE, channels,
                        "");
    Detection& detection = *session.detection();
    detection.clearOptimization();
    std::size_t next = 0;
    for (auto _ : state) {
        Matrix<double> block = blocks[next];
        detection.run(block);
        benchmark::DoNotOptimize(session.state()->eyeLocX);
        next = next + 1 == blocks.size() ? 0 : next + 1;
    }
    state.counters["xRealTime"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * EYE_EPOCH_SECONDS, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HorizontalEyeEpoch);

void BM_BlinkWinkEpoch(benchmark::State& state) {
    static const Synthetic::SampleBlocks blocks = Synthetic::sampleBlocks(
        Synthetic::generate(Synthetic::eyelidPlan(60, 11, Synthetic::EyeBackground::Facial)));
    ZuvTest::RecordingEngine engine;
    auto detection = std::make_unique<blinkWinkG3Detection>();
    detection->setEngine(&engine);
    UserSession session(std::make_unique<HashTableProfile>(), 1, 0, std::move(detection),
                        Synthetic::SAMPLE_RATE, blocks.channels, blocks.deviceInfo);
    runBlocks(state, session, blocks.blocks);
}
BENCHMARK(BM_BlinkWinkEpoch);

void BM_RegisteredFaciorUser(benchmark::State& state) {
    static const Synthetic::SampleBlocks blocks =
        Synthetic::sampleBlocks(Synthetic::generate(Synthetic::faciorSessionPlan().plan));
    ZuvTest::RecordingEngine engine;
    HardwareConfig board3 = hardwareConfig();
    board3.board = 3;
    auto chain = std::make_unique<CompositeDetection>();
    chain->addDetection(makeBlinkWinkDetection(board3));
    chain->addDetection(makeNTFaciorDetection(board3));
    chain->addDetection(makeHorizontalEyeDetection(board3));
    if (chain->detections().size() != 3) {
        state.SkipWithError("the factories made another chain");
        return;
    }
    chain->setEngine(&engine);
    UserSession session(std::make_unique<HashTableProfile>(), 1, 0, std::move(chain), Synthetic::SAMPLE_RATE,
                        blocks.channels, blocks.deviceInfo);
    session.detection()->clearOptimization();
    runBlocks(state, session, blocks.blocks);
}
BENCHMARK(BM_RegisteredFaciorUser);

// 0 EyeblinkDetection, 1 EyeblinkDetection_Consumer, 2 SmileClenchDetection,
// 3 SmileClenchDetection_Consumer.
void BM_UnregisteredFaciorDetection(benchmark::State& state) {
    const int which = static_cast<int>(state.range(0));
    std::unique_ptr<Detection> detection;
    switch (which) {
    case 0:
        detection = std::make_unique<EyeblinkDetection>();
        break;
    case 1:
        detection = std::make_unique<EyeblinkDetection_Consumer>();
        break;
    case 2:
        detection = std::make_unique<SmileClenchDetection>();
        break;
    default:
        detection = std::make_unique<SmileClenchDetection_Consumer>();
        break;
    }
    state.SetLabel(which == 0   ? "EyeblinkDetection"
                   : which == 1 ? "EyeblinkDetection_Consumer"
                   : which == 2 ? "SmileClenchDetection"
                                : "SmileClenchDetection_Consumer");
    static const Synthetic::SampleBlocks eyelids = Synthetic::sampleBlocks(
        Synthetic::generate(Synthetic::eyelidPlan(60, 11, Synthetic::EyeBackground::Facial)), {AF3, AF4});
    static const Synthetic::SampleBlocks faces =
        Synthetic::sampleBlocks(Synthetic::generate(Synthetic::facialPlan(60, 12)));
    // The eyelids of AF3 and AF4 stand in for FP1 and FP2, which the
    // consumer headsets lack.
    const bool eyes = which < 2;
    const std::vector<int> channels = !eyes        ? faces.channels
                                      : which == 0 ? std::vector<int>{FP1, FP2}
                                                   : std::vector<int>{AF3, AF4};
    UserSession session(std::make_unique<HashTableProfile>(), 1, 0, std::move(detection),
                        Synthetic::SAMPLE_RATE, channels, "");
    session.detection()->clearOptimization();
    runBlocks(state, session, eyes ? eyelids.blocks : faces.blocks);
}
BENCHMARK(BM_UnregisteredFaciorDetection)->DenseRange(0, 3);

} // namespace

BENCHMARK_MAIN();
