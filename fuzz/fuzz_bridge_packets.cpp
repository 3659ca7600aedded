// Arbitrary bridge bytes in arbitrary cuts through a receiver's read slots:
// carrying, framing, decoding, quality, filtering and the receiver frame.
// The first byte picks the variant (bit 0: 4 channels); each following byte
// pair gives the length of one slot's chunk.
#include "fuzz/FuzzCuts.h"
#include "input/ChannelTypes.h"
#include "input/UsbXpressReceiver.h"
#include "platform/SerialBridgeStandInBackend.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

using namespace Zuvion;

namespace {

template <typename Receiver> void run(const uint8_t* data, size_t size, int board) {
    ManualClock clock;
    SerialBridgeStandInBackend backend(clock);
    auto context = std::make_shared<const BridgeReceiverContext>(BridgeReceiverContext{backend, {}, clock});
    Receiver receiver(context);
    std::vector<SampleRecord> records;
    forEachCut(data, size, [&](const uint8_t* bytes, size_t length) {
        records.clear();
        receiver.takeSlot(bytes, length, records);
        if (receiver.carryLength() > receiver.slotSize() + receiver.slotSize() / 2)
            __builtin_trap();
        for (const SampleRecord& r : records)
            if (r.counter < 0 || r.counter > 128 || r.battery != 127 || r.value[7] < 0 || r.interpolated != 0)
                __builtin_trap();
        auto frame = receiverFrame(records, board, RECEIVER_EEG_SCALE, 1.0, 20);
        if (records.empty() != !frame || (frame && frame->rows() != records.size()))
            __builtin_trap();
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    if (data[0] & 1)
        run<UsbXpressReceiver40>(data + 1, size - 1, 6);
    else
        run<UsbXpressReceiver30>(data + 1, size - 1, 5);
    return 0;
}
