// Part of bench_input. Rows per second through the serial-bridge receiver
// streams fed by the stand-in backend: bytes are carried, framed, decoded,
// low-pass filtered, decimated and turned into frames. A headset gives 128
// rows a second; "realtime_x" is the row rate reached over that.

#include "input/ChannelTypes.h"
#include "input/ConsumerDongleStream.h"
#include "tests/input/BridgeTestReceivers.h"
#include "tools/BridgeRecording.h"

#include <benchmark/benchmark.h>

#include <cmath>

using namespace Zuvion;
using Synthetic::BridgeForm;

namespace {

const std::string LINK = "/dev/ttyUSB0";
constexpr int READS_PER_BATCH = 512;
constexpr int READ_MS = 20; // the acquisition thread's poll

// Scripts the next batch: every read takes 20 ms of packets in one chunk.
void scriptBatch(ZuvTest::TestBridges& rx, BridgeForm form, int& packet) {
    const int perRead = Synthetic::bridgePacketRate(form) * READ_MS / 1000;
    const int64_t now = rx.clock.nowMs();
    std::vector<std::array<int, 16>> values(static_cast<std::size_t>(perRead));
    for (int read = 0; read < READS_PER_BATCH; ++read) {
        const int first = packet;
        for (auto& v : values) {
            for (int k = 0; k < 16; ++k)
                v[std::size_t(k)] = 8192 + int(2000 * std::sin(0.01 * (k + 1) * packet));
            ++packet;
        }
        rx.backend.scriptChunk(LINK, now + 1 + read, Synthetic::bridgePackets(form, values, first));
    }
}

template <typename Stream>
void runStream(benchmark::State& state, BridgeForm form, int board, uint16_t product) {
    ZuvTest::TestBridges rx;
    rx.plug(LINK, product);
    Stream stream(RECEIVER_EEG_SCALE, 1.0, ReceiverHardware{board, 0, 0}, rx.context);
    const int id = stream.nextNewDevice();
    int packet = 0, left = 0;
    int64_t rows = 0;
    for (auto _ : state) {
        if (left == 0) {
            state.PauseTiming();
            scriptBatch(rx, form, packet);
            left = READS_PER_BATCH;
            state.ResumeTiming();
        }
        --left;
        Matrix<double>* frame = nullptr;
        if (stream.read(id, &frame) == INPUT_READ_DATA) {
            rows += frame->rows();
            delete frame;
        }
        benchmark::DoNotOptimize(frame);
    }
    state.SetItemsProcessed(rows);
    state.counters["rows_per_s"] = benchmark::Counter(double(rows), benchmark::Counter::kIsRate);
    state.counters["realtime_x"] = benchmark::Counter(double(rows) / 128.0, benchmark::Counter::kIsRate);
}

void BM_Consumer30StreamRows(benchmark::State& state) {
    runStream<Consumer30DongleStream>(state, BridgeForm::Channels16, 5, ZuvTest::BRIDGE_PRODUCT_30);
}

void BM_Consumer40StreamRows(benchmark::State& state) {
    runStream<Consumer40DongleStream>(state, BridgeForm::Channels4, 6, ZuvTest::BRIDGE_PRODUCT_40);
}

} // namespace

BENCHMARK(BM_Consumer30StreamRows);
BENCHMARK(BM_Consumer40StreamRows);
