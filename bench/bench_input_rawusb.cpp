// Part of bench_input. Frame rows per second through the raw USB stream fed
// by the stand-in vendor USB backend: transfers are collected from the slot
// ring, cut into packets, assembled into frames, checked for gaps and turned
// into 27-column frames. A receiver sends 128 frames a second; "realtime_x"
// is the row rate reached over that.

#include "input/RawUsbStream.h"
#include "tests/support/VendorUsbFixtures.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

using namespace Zuvion;

namespace {

const std::string PATH = "1-1";
constexpr int READS_PER_BATCH = 512;

RawUsbPacket packet(int index, int frame) {
    RawUsbPacket p{};
    p[1] = uint8_t(index);
    for (int s = 0; s < 7; ++s) {
        const int32_t v = int32_t(200000 * std::sin(0.05 * (s + 1) * frame)) + 1000 * (index % 4);
        p[size_t(2 + 3 * s)] = uint8_t(v >> 16);
        p[size_t(3 + 3 * s)] = uint8_t(v >> 8);
        p[size_t(4 + 3 * s)] = uint8_t(v);
    }
    return p;
}

// Scripts the next batch, due now: each read takes four transfers of
// packetsPerTransfer packets.
void scriptBatch(VendorUsbStandInBackend& backend, int64_t now, int packetsPerTransfer, int& sequence) {
    for (int transfer = 0; transfer < 4 * READS_PER_BATCH; ++transfer) {
        UsbScriptedTransfer delivery;
        delivery.atMs = now;
        for (int p = 0; p < packetsPerTransfer; ++p, ++sequence) {
            const RawUsbPacket bytes = packet(sequence % 256, sequence / 4);
            delivery.bytes.insert(delivery.bytes.end(), bytes.begin(), bytes.end());
        }
        backend.script(PATH, ZuvTest::DATA_ENDPOINT, delivery);
    }
}

void BM_RawUsbStreamFrames(benchmark::State& state) {
    const int packetsPerTransfer = int(state.range(0));
    ManualClock clock{1000};
    VendorUsbStandInBackend backend{clock};
    backend.plug(ZuvTest::rawReceiverDevice(PATH, u"RX-BENCH"));
    RawUsbStream stream(RAW_USB_EEG_SCALE, 1.0,
                        std::make_shared<const RawUsbReceiverContext>(RawUsbReceiverContext{
                            backend, HidReceiverIds{{{ZuvTest::RAW_VENDOR, ZuvTest::RAW_PRODUCT}}}, clock}));
    const int id = stream.nextNewDevice();
    int sequence = 0;
    int left = 0;
    int64_t rows = 0;
    for (auto _ : state) {
        if (left == 0) {
            state.PauseTiming();
            scriptBatch(backend, clock.nowMs(), packetsPerTransfer, sequence);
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

} // namespace

// Packets per transfer: one, as the receiver is expected to send them, and seven.
BENCHMARK(BM_RawUsbStreamFrames)->Arg(1)->Arg(7);
