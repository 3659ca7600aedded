// Part of bench_input. Frames per second through a HID receiver stream fed
// by the stand-in backend: encrypted headset packets are decrypted, decoded, checked for
// gaps and turned into frames, with and without the contact-quality scaling.
// A headset sends 128 packets a second; "realtime_x" is the packet rate
// reached over that.

#include "input/ChannelTypes.h"
#include "input/HidDongleStream.h"
#include "input/ZuvDongleCQScaledStream.h"
#include "tests/input/HidTestReceivers.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

using namespace Zuvion;

namespace {

const std::wstring SERIAL = L"SN-BENCH-0001";
const std::string PATH = "/dev/hidraw0";
constexpr uint16_t HEADSET_VERSION = 0x1062; // encrypted stream
constexpr int READS_PER_BATCH = 2048;

// Scripts the next batch: packetsPerRead packets share one due time, so that
// each read of the stream takes exactly that many.
void scriptBatch(ZuvTest::TestReceivers& rx, int packetsPerRead, int& sequence) {
    const int64_t now = rx.clock.nowMs();
    for (int read = 0; read < READS_PER_BATCH; ++read)
        for (int p = 0; p < packetsPerRead; ++p, ++sequence) {
            ZuvTest::TestPacket packet;
            packet.counter = sequence % 129;
            packet.battery = 60;
            for (int k = 0; k < 16; ++k)
                packet.values[size_t(k)] = 8192 + int(2000 * std::sin(0.05 * (k + 1) * sequence));
            packet.gyroX = 2048;
            packet.gyroY = 2048;
            rx.backend.scriptReport(PATH, now + 1 + read,
                                    ZuvTest::encryptPacket(ZuvTest::encodePacket(packet), SERIAL, 1));
        }
}

template <typename Stream>
void runStream(benchmark::State& state, Stream& stream, ZuvTest::TestReceivers& rx) {
    const int packetsPerRead = int(state.range(0));
    const int id = stream.nextNewDevice();
    int sequence = 0;
    int left = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        if (left == 0) {
            state.PauseTiming();
            scriptBatch(rx, packetsPerRead, sequence);
            left = READS_PER_BATCH;
            state.ResumeTiming();
        }
        --left;
        Matrix<double>* frame = nullptr;
        if (stream.read(id, &frame) == INPUT_READ_DATA) {
            ++frames;
            delete frame;
        }
        benchmark::DoNotOptimize(frame);
    }
    state.SetItemsProcessed(frames);
    state.counters["frames_per_s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    state.counters["packets_per_s"] =
        benchmark::Counter(double(frames) * packetsPerRead, benchmark::Counter::kIsRate);
    state.counters["realtime_x"] =
        benchmark::Counter(double(frames) * packetsPerRead / 128.0, benchmark::Counter::kIsRate);
}

void BM_ReceiverStreamFrames(benchmark::State& state) {
    ZuvTest::TestReceivers rx;
    rx.backend.plug(rx.device(PATH, SERIAL, HEADSET_VERSION));
    ZuvDongleStream stream(RECEIVER_EEG_SCALE, 1.0, ReceiverHardware{3, 0, 0}, rx.context);
    runStream(state, stream, rx);
}

void BM_ReceiverStreamFramesCQScaled(benchmark::State& state) {
    ZuvTest::TestReceivers rx;
    rx.backend.plug(rx.device(PATH, SERIAL, HEADSET_VERSION));
    // No CQ.cfg at this path: the built-in coefficients.
    ZuvDongleCQScaledStream stream(RECEIVER_EEG_SCALE, 1.0, ReceiverHardware{3, 2, 0}, rx.context,
                                   "/nonexistent/CQ.cfg");
    runStream(state, stream, rx);
}

} // namespace

// Packets per read: 1, a 20 ms poll at 128 Hz (3), and a backlog of 16.
BENCHMARK(BM_ReceiverStreamFrames)->Arg(1)->Arg(3)->Arg(16);
BENCHMARK(BM_ReceiverStreamFramesCQScaled)->Arg(1)->Arg(3)->Arg(16);
