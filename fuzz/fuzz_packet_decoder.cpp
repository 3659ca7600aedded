// Arbitrary receiver bytes through decryption, splitting, decoding,
// lost-packet interpolation and the receiver frame. The first byte picks the
// headset version (plain or encrypted) and the receiver's counter range; each
// following byte pair gives the length of one read.
#include "fuzz/FuzzCuts.h"
#include "input/ChannelTypes.h"
#include "input/KeyLayouts.h"
#include "input/ReceiverDevice.h"
#include "input/StreamDecoder.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace Zuvion;

namespace {

class FuzzReceiver : public ReceiverDevice {
public:
    FuzzReceiver(int maxCounter, int maxGap, MillisecondClock& clock)
        : ReceiverDevice(16, maxCounter, maxGap, clock) {}
    int receiverCount() override { return 1; }
    bool open(int) override { return true; }
    bool close() override { return true; }
    bool isOpen() override { return true; }
    bool read(std::vector<SampleRecord>&, int) override { return false; }
    bool sendCommand(uint8_t) override { return false; }
    std::wstring serialNumber() override { return L"FUZZ0001"; }

    // One receiver read over the given bytes, as a receiver performs it.
    std::vector<SampleRecord> take(StreamDecoder& decoder, const uint8_t* bytes, size_t length,
                                   uint16_t version) {
        std::vector<SampleRecord> records;
        decoder.rebuildKeyIfLayoutChanged(serialNumber());
        decoder.decode(bytes, length, version, batteryValueRef(), records);
        records = fillLostPackets(records);
        if (!records.empty())
            noteDataArrived();
        return records;
    }
};

const char* const LAYOUTS = "KEY_LAYOUT_1 S0 0x10 S1 0x21 S2 0x32 S3 0x43 S3 0x54 S2 0x65 S1 0x76 S0 0x87\n"
                            "KEY_LAYOUT_0 0x98 S0 0xA9 S1 0xBA S2 0xCB S3 S3 0xDC S2 0xED S1 0xFE S0 0x0F\n";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    static const auto layouts = StreamKeyLayouts::parse(LAYOUTS);
    const uint8_t mode = data[0];
    const uint16_t version = (mode & 1) ? 0x0562 : 1361;
    const int maxCounter = (mode & 2) ? 15 : 128;
    const int maxGap = (mode >> 2) & 3;
    ManualClock clock;
    FuzzReceiver receiver(maxCounter, maxGap, clock);
    StreamDecoder decoder((mode & 0x10) ? nullptr : layouts);
    decoder.buildStreamKey(receiver.serialNumber());
    if (mode & 0x20)
        decoder.headsetVersionRead(version);

    forEachCut(data + 1, size - 1, [&](const uint8_t* bytes, size_t length) {
        const std::vector<SampleRecord> records = receiver.take(decoder, bytes, length, version);
        for (const SampleRecord& r : records)
            if (r.counter < 0 || r.counter > 128 || r.interpolated > 1)
                __builtin_trap();
        auto frame = receiverFrame(records, 3, RECEIVER_EEG_SCALE, 1.0, 20);
        if (frame && frame->rows() != records.size())
            __builtin_trap();
        if (receiver.packetRate() < 0 || receiver.packetRate() > 128)
            __builtin_trap();
        clock.advanceMs(static_cast<int64_t>(length % 1500));
    });
    (void)unpack14BitValues(size >= 29 ? data + 1 : nullptr);
    return 0;
}
