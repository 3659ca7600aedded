// Throughput of the input path against the headset's 128 samples a second:
// receiver bytes through decryption, splitting, decoding and lost-packet
// interpolation, and recorded-file rows through playback at 4 lines a read.
#include "input/DataFileStream.h"
#include "input/KeyLayouts.h"
#include "input/ReceiverDevice.h"
#include "input/StreamDecoder.h"
#include "tools/SyntheticRecording.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

using namespace Zuvion;

namespace {

constexpr double HEADSET_RATE = 128.0;

const char* const LAYOUTS = "KEY_LAYOUT_1 S0 0x10 S1 0x21 S2 0x32 S3 0x43 S3 0x54 S2 0x65 S1 0x76 S0 0x87\n"
                            "KEY_LAYOUT_0 0x98 S0 0xA9 S1 0xBA S2 0xCB S3 S3 0xDC S2 0xED S1 0xFE S0 0x0F\n";

class BenchReceiver : public ReceiverDevice {
public:
    BenchReceiver() : ReceiverDevice(16, 128, 1) {}
    int receiverCount() override { return 1; }
    bool open(int) override { return true; }
    bool close() override { return true; }
    bool isOpen() override { return true; }
    bool read(std::vector<SampleRecord>&, int) override { return true; }
    bool sendCommand(uint8_t) override { return false; }
    std::wstring serialNumber() override { return L"BENCH0001"; }
    int& battery() { return batteryValueRef(); }
};

void setRates(benchmark::State& state, int64_t items) {
    state.SetItemsProcessed(items);
    state.counters["x_realtime"] =
        benchmark::Counter(static_cast<double>(items) / HEADSET_RATE, benchmark::Counter::kIsRate);
}

// Encrypted receiver reads of state.range(0) packets each, with a lost packet
// now and then so that interpolation does its work.
void BM_ReceiverPackets(benchmark::State& state) {
    const auto layouts = StreamKeyLayouts::parse(LAYOUTS);
    Synthetic::Plan plan = Synthetic::demoPlan(10, 3);
    const Synthetic::Recording recording = Synthetic::generate(plan);
    const std::vector<uint8_t> stream =
        Synthetic::encryptStream(Synthetic::encodePackets(recording), *layouts, L"BENCH0001", 1);
    const size_t perRead = static_cast<size_t>(state.range(0)) * PACKET_SIZE;
    const size_t reads = stream.size() / perRead;

    BenchReceiver receiver;
    StreamDecoder decoder(layouts);
    decoder.buildStreamKey(receiver.serialNumber());
    std::vector<SampleRecord> records;
    int64_t packets = 0;
    size_t next = 0;
    for (auto _ : state) {
        records.clear();
        decoder.decode(stream.data() + next * perRead, perRead, 1400, receiver.battery(), records);
        const std::vector<SampleRecord> delivered = receiver.fillLostPackets(records);
        benchmark::DoNotOptimize(delivered.data());
        packets += static_cast<int64_t>(records.size());
        next = (next + 1) % reads;
    }
    setRates(state, packets);
}
BENCHMARK(BM_ReceiverPackets)->Arg(3)->Arg(16);

// A one-minute recording played back with 4 lines a read, start to end.
void BM_DataFilePlayback(benchmark::State& state) {
    char folder[] = "/tmp/bench_input-XXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string path = std::string(folder) + "/recording.csv";
    Synthetic::writeRecording(Synthetic::generate(Synthetic::demoPlan()), path);

    int64_t rows = 0;
    for (auto _ : state) {
        DataFileStream playback(path, 0.0001220703125, 1.0, 4, nullptr);
        const int id = playback.nextNewDevice();
        for (;;) {
            Matrix<double>* frame = nullptr;
            const int result = playback.read(id, &frame);
            if (result == INPUT_READ_ENDED)
                break;
            if (frame)
                rows += frame->rows();
            delete frame;
        }
    }
    setRates(state, rows);
    std::remove(path.c_str());
    std::remove((path + ".truth").c_str());
    rmdir(folder);
}
BENCHMARK(BM_DataFilePlayback)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
