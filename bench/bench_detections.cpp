// Each detection over one user's generated 128 Hz data in 4-sample blocks,
// through a real UserSession, in seconds of data per second of one core.
// Beside each, in alternating batches of the same run, the transform chain
// the analysing detections share (Hamming window, packed FFT, power, band
// power of a 14 x 256 window) twice per second of data, so that machine
// load hits both alike. Counters: x_realtime (seconds of data per second),
// chain_x_realtime, and over_chain = chain time / detection time (how many
// times faster the detection is than the chain on the same data).

#include "detection/BatteryLevelDetection.h"
#include "detection/BufferedDetection.h"
#include "detection/ContactQualityDetection.h"
#include "detection/EngagementDetectionG2.h"
#include "detection/ExciteIntegrateDetection.h"
#include "detection/FrustrationDetection.h"
#include "detection/MeditationDetectionG2.h"
#include "detection/ParameterMarkerDetection.h"
#include "detection/SignalQualityDetection.h"
#include "detection/SignalQualitySW.h"
#include "engine/SampleBuffer.h"
#include "model/HardwareConfig.h"
#include "engine/session/UserSession.h"
#include "foundation/ParameterKey.h"
#include "foundation/numeric/BandTransforms.h"
#include "foundation/numeric/FrequencyTransforms.h"
#include "input/ChannelTypes.h"
#include "tests/support/DetectionChain.h"
#include "tests/support/RecordingEngine.h"
#include "tools/SyntheticRecording.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

using namespace Zuvion;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int BLOCK_SAMPLES = 4;
constexpr int BATCH_BLOCKS = 32 * 60; // one minute of data per batch
constexpr double BATCH_SECONDS = double(BATCH_BLOCKS) * BLOCK_SAMPLES / Synthetic::SAMPLE_RATE;
constexpr int CHAIN_WINDOWS_PER_SECOND = 2;

const Synthetic::SampleBlocks& data() {
    static const Synthetic::SampleBlocks blocks = [] {
        Synthetic::Plan plan = Synthetic::demoPlan(60);
        plan.headsetVersion = 1376;
        plan.dongleVersion = 4624;
        return Synthetic::sampleBlocks(Synthetic::generate(plan), {}, BLOCK_SAMPLES);
    }();
    return blocks;
}

// The same minute as a receiver of board 0 (list B) or 1 (list C) delivers it.
const Synthetic::SampleBlocks& boardData(int board) {
    static const Synthetic::SampleBlocks board0 = [] {
        Synthetic::Plan plan = Synthetic::demoPlan(60);
        plan.receiverBoard = 0;
        return Synthetic::sampleBlocks(Synthetic::generate(plan), {}, BLOCK_SAMPLES);
    }();
    static const Synthetic::SampleBlocks board1 = [] {
        Synthetic::Plan plan = Synthetic::demoPlan(60);
        plan.receiverBoard = 1;
        return Synthetic::sampleBlocks(Synthetic::generate(plan), {}, BLOCK_SAMPLES);
    }();
    return board == 0 ? board0 : board1;
}

// The engine's real per-user sample buffer behind the engine interface, so
// that recorded blocks cost what they cost in the engine and stay bounded;
// or, to see the detection's own share, a buffer that drops every block.
class BufferingEngine : public ZuvTest::RecordingEngine {
public:
    explicit BufferingEngine(bool keep) : m_keep(keep), m_buffer(2.0f) {}
    void addUser(int userId) { m_buffer.addUser(userId, Synthetic::SAMPLE_RATE); }
    void appendUserSamples(int userId, const Matrix<double>* samples) override {
        if (m_keep)
            m_buffer.append(userId, samples);
        else
            benchmark::DoNotOptimize(samples);
    }

private:
    bool m_keep;
    SampleBuffer m_buffer;
};

// A detection that analyses nothing: what the buffering alone costs, with
// the 14 electrodes in 1-s segments every 0.125 s.
class BareDetection : public BufferedDetection {
public:
    BareDetection() : BufferedDetection(1.0f, 0.125f) {
        setChannels({AF3, F7, F3, FC5, T7, P7, O1, O2, P8, T8, FC6, F4, F8, AF4});
    }
    int detect(Matrix<double>& segment, int) override {
        benchmark::DoNotOptimize(&segment(0, 0));
        return 0;
    }
    Detection* clone() const override { return new BareDetection(); }
    void setDefaultParameters(ZuvProfile*) override {}
    void applyOptimization(OptimizationParam_s) override {}
    void clearOptimization() override {}
};

class TransformChain {
public:
    TransformChain() : m_window(14, 256), m_windowing(1), m_fft(2), m_power(0), m_bandPower(128, BANDS, 0) {
        const auto& blocks = data().blocks;
        for (unsigned int c = 0; c < 256; ++c)
            for (unsigned int r = 0; r < 14; ++r)
                m_window(r, c) = blocks[c / BLOCK_SAMPLES](3 + r, c % BLOCK_SAMPLES);
    }
    void apply() {
        Matrix<double> features = m_bandPower.apply(m_power.apply(m_fft.apply(m_windowing.apply(m_window))));
        benchmark::DoNotOptimize(&features(0, 0));
    }

private:
    inline static const std::vector<double> BANDS = {4, 8, 8, 12, 12, 16, 16, 25, 25, 45};
    Matrix<double> m_window;
    WindowingTxf<double> m_windowing;
    FFT_Txf<double> m_fft;
    Complex2RealTxf<double> m_power;
    BandPowerTxf<double> m_bandPower;
};

// One user's session around the detection; prepare may set parameters.
void measure(benchmark::State& state, std::unique_ptr<Detection> detection,
             const std::function<void(Detection&, UserSession&)>& prepare = nullptr, bool keepSamples = true,
             const Synthetic::SampleBlocks& blocks = data()) {
    BufferingEngine engine(keepSamples);
    engine.addUser(0);
    detection->setEngine(&engine);
    Detection* raw = detection.get();
    UserSession session(std::make_unique<HashTableProfile>(), 1, 0, std::move(detection),
                        Synthetic::SAMPLE_RATE, blocks.channels, blocks.deviceInfo);
    if (prepare)
        prepare(*raw, session);
    TransformChain chain;
    Clock::duration detecting{}, chaining{};
    size_t next = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int b = 0; b < BATCH_BLOCKS; ++b) {
            Matrix<double> block = blocks.blocks[next];
            next = (next + 1) % blocks.blocks.size();
            benchmark::DoNotOptimize(session.process(block));
        }
        const auto t1 = Clock::now();
        for (int w = 0; w < CHAIN_WINDOWS_PER_SECOND * BATCH_SECONDS; ++w)
            chain.apply();
        const auto t2 = Clock::now();
        detecting += t1 - t0;
        chaining += t2 - t1;
    }
    const double seconds = BATCH_SECONDS * static_cast<double>(state.iterations());
    const double detectSeconds = std::chrono::duration<double>(detecting).count();
    const double chainSeconds = std::chrono::duration<double>(chaining).count();
    state.counters["x_realtime"] = seconds / detectSeconds;
    state.counters["chain_x_realtime"] = seconds / chainSeconds;
    state.counters["over_chain"] = chainSeconds / detectSeconds;
}

void BM_BareBufferedDetection(benchmark::State& state) {
    measure(state, std::make_unique<BareDetection>());
}
BENCHMARK(BM_BareBufferedDetection)->Unit(benchmark::kMillisecond);

void BM_SignalQualitySW(benchmark::State& state) {
    measure(state, std::make_unique<SignalQualitySW>(hardwareConfig()));
}
BENCHMARK(BM_SignalQualitySW)->Unit(benchmark::kMillisecond);

// Board 1: the 16 rows of list C in 0.25-s segments through the contact-quality processor.
void BM_ContactQualityDetection14(benchmark::State& state) {
    measure(state, std::make_unique<ContactQualityDetection14>(hardwareConfig()), nullptr, true,
            boardData(1));
}
BENCHMARK(BM_ContactQualityDetection14)->Unit(benchmark::kMillisecond);

// Board 0: the 16 rows of list B, the range check every 0.25 s and the four
// filtered checks every second.
void BM_SignalQualityDetection(benchmark::State& state) {
    measure(state, std::make_unique<SignalQualityDetection>(hardwareConfig()), nullptr, true, boardData(0));
}
BENCHMARK(BM_SignalQualityDetection)->Unit(benchmark::kMillisecond);

void BM_BatteryLevelDetection(benchmark::State& state) {
    measure(state, std::make_unique<BatteryLevelDetection>());
}
BENCHMARK(BM_BatteryLevelDetection)->Unit(benchmark::kMillisecond);

void startRecording(Detection& d, UserSession&) {
    d.parameterSanityCheck(parameterKey("parameterMarker-enabled"), ZuvVariant(1.0f));
}

// Recording into the engine's per-user sample buffer (2 s kept).
void BM_ParameterMarkerDetectionRecording(benchmark::State& state) {
    measure(state, std::make_unique<ParameterMarkerDetection>(), startRecording);
}
BENCHMARK(BM_ParameterMarkerDetectionRecording)->Unit(benchmark::kMillisecond);

// The same with the recorded blocks dropped: the detection's own share.
void BM_ParameterMarkerDetectionRecordingDropped(benchmark::State& state) {
    measure(state, std::make_unique<ParameterMarkerDetection>(), startRecording, false);
}
BENCHMARK(BM_ParameterMarkerDetectionRecordingDropped)->Unit(benchmark::kMillisecond);

// The Moodra detections alone. Without the square-wave quality detection in
// front nothing writes contact levels, so every electrode is set to good
// once, as that detection would report it: the gated detections then
// analyse every clean segment.
void goodContact(Detection&, UserSession& session) {
    for (int& level : session.state()->signalQualityData)
        level = 4;
}

void BM_ExciteIntegrateDetection(benchmark::State& state) {
    measure(state, std::make_unique<ExciteIntegrateDetection>(hardwareConfig()), goodContact);
}
BENCHMARK(BM_ExciteIntegrateDetection)->Unit(benchmark::kMillisecond);

void BM_MeditationDetectionG2(benchmark::State& state) {
    measure(state, std::make_unique<MeditationDetectionG2>(), goodContact);
}
BENCHMARK(BM_MeditationDetectionG2)->Unit(benchmark::kMillisecond);

void BM_EngagementDetectionG2(benchmark::State& state) {
    measure(state, std::make_unique<EngagementDetectionG2>(), goodContact);
}
BENCHMARK(BM_EngagementDetectionG2)->Unit(benchmark::kMillisecond);

void BM_FrustrationDetection_Velcor(benchmark::State& state) {
    measure(state, std::make_unique<FrustrationDetection_Velcor>());
}
BENCHMARK(BM_FrustrationDetection_Velcor)->Unit(benchmark::kMillisecond);

// The 16-electrode harness's variant on the same data with four more rows:
// FP1, OZ, PO4 and FP2 carry AF3, O1, O2 and AF4.
const Synthetic::SampleBlocks& sixteenElectrodeData() {
    static const Synthetic::SampleBlocks blocks = [] {
        const Synthetic::SampleBlocks& base = data();
        const std::pair<int, int> added[] = {{FP1, AF3}, {OZ, O1}, {PO4, O2}, {FP2, AF4}};
        Synthetic::SampleBlocks out;
        out.channels = base.channels;
        out.deviceInfo = base.deviceInfo;
        std::vector<unsigned int> from;
        for (const auto& [type, source] : added) {
            out.channels.push_back(type);
            from.push_back(static_cast<unsigned int>(
                std::find(base.channels.begin(), base.channels.end(), source) - base.channels.begin()));
        }
        for (const Matrix<double>& block : base.blocks) {
            Matrix<double> wider(static_cast<unsigned int>(out.channels.size()), block.cols());
            for (unsigned int r = 0; r < wider.rows(); ++r)
                for (unsigned int c = 0; c < block.cols(); ++c)
                    wider(r, c) = block(r < block.rows() ? r : from[r - block.rows()], c);
            out.blocks.push_back(std::move(wider));
        }
        return out;
    }();
    return blocks;
}

void BM_FrustrationDetection(benchmark::State& state) {
    measure(state, std::make_unique<FrustrationDetection>(), nullptr, true, sixteenElectrodeData());
}
BENCHMARK(BM_FrustrationDetection)->Unit(benchmark::kMillisecond);

// The detections of the shipped chain (board 3, harness 0) in assembly
// order, as one user's chain.
void BM_ShippedChain(benchmark::State& state) {
    auto chain = std::make_unique<ZuvTest::DetectionChain>();
    chain->add(std::make_unique<ParameterMarkerDetection>())
        .add(std::make_unique<ExciteIntegrateDetection>(hardwareConfig()))
        .add(std::make_unique<SignalQualitySW>(hardwareConfig()))
        .add(std::make_unique<EngagementDetectionG2>())
        .add(std::make_unique<MeditationDetectionG2>())
        .add(std::make_unique<FrustrationDetection_Velcor>())
        .add(std::make_unique<BatteryLevelDetection>());
    measure(state, std::move(chain));
}
BENCHMARK(BM_ShippedChain)->Unit(benchmark::kMillisecond);

// The chain alone: two 14 x 256 windows per second of data.
void BM_TransformChain(benchmark::State& state) {
    TransformChain chain;
    for (auto _ : state)
        for (int w = 0; w < CHAIN_WINDOWS_PER_SECOND * BATCH_SECONDS; ++w)
            chain.apply();
    state.counters["x_realtime"] = benchmark::Counter(BATCH_SECONDS * static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TransformChain)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
