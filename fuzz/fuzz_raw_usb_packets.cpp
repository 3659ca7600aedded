// Arbitrary transfer bytes through the raw USB receiver: a stand-in device
// delivers pieces of the input to its transfers, and the receiver collects,
// cuts, assembles and fills them into frames that the stream turns into a
// frame matrix. Each piece is a length byte, a flag byte and the bytes: flag
// bit 0 fails the transfer with a stall, bits 1-3 give the milliseconds to
// the next piece, bits 4-7 how many bytes an abort before it hands over (x 8).
// The whole input also goes straight through cutting, assembly and filling.
#include "input/RawUsbReceiver.h"
#include "input/RawUsbStream.h"
#include "tests/support/VendorUsbFixtures.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace Zuvion;

namespace {

void check(bool condition) {
    if (!condition)
        __builtin_trap();
}

void checkRecords(const std::vector<RawUsbRecord>& records) {
    for (const RawUsbRecord& r : records) {
        check(r.value[RawUsbRecord::INTERPOLATED] == 0 || r.value[RawUsbRecord::INTERPOLATED] == 1);
        check(r.value[RawUsbRecord::COUNTER] >= 0 && r.value[RawUsbRecord::COUNTER] <= 63);
    }
    const auto frame = rawUsbFrame(records, RAW_USB_EEG_SCALE, 1.0);
    check(records.empty() ? !frame : frame->rows() == records.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ManualClock clock(1000);
    {
        RawUsbAssembler assembler;
        LostPacketTracker<RawUsbRecord> losses(RawUsbRecord::SAMPLE_COUNT, RawUsbReceiver::MAX_COUNTER,
                                               RawUsbReceiver::MAX_GAP, clock);
        std::vector<RawUsbRecord> records;
        assembler.assemble(data, size, records);
        records = losses.fill(records);
        checkRecords(records);
    }

    VendorUsbStandInBackend backend(clock);
    backend.plug(ZuvTest::rawReceiverDevice("1-1", u"FUZZ"));
    auto context = std::make_shared<const RawUsbReceiverContext>(
        RawUsbReceiverContext{backend, HidReceiverIds{{{ZuvTest::RAW_VENDOR, ZuvTest::RAW_PRODUCT}}}, clock});
    int64_t at = clock.nowMs();
    for (size_t pos = 0; pos + 2 <= size;) {
        const size_t length = std::min<size_t>(data[pos], size - pos - 2);
        const uint8_t flags = data[pos + 1];
        UsbScriptedTransfer delivery;
        delivery.atMs = at;
        delivery.bytes.assign(data + pos + 2, data + pos + 2 + length);
        delivery.usbStatus = (flags & 1) ? USB_STATUS_STALL_PID : USB_STATUS_SUCCESS;
        delivery.bytesIfAborted = size_t(flags >> 4) * 8;
        backend.script("1-1", ZuvTest::DATA_ENDPOINT, delivery);
        at += (flags >> 1) & 7;
        pos += 2 + length;
    }

    RawUsbReceiver receiver(context);
    check(receiver.open(0));
    std::vector<RawUsbRecord> records;
    // Read until every piece was taken, and a little beyond.
    int extra = 3;
    for (int read = 0; read < 1000 && extra > 0; ++read) {
        if (backend.deliveriesLeft("1-1", ZuvTest::DATA_ENDPOINT) == 0)
            --extra;
        const int64_t before = clock.nowMs();
        check(receiver.read(records));
        check(clock.nowMs() - before <= RawUsbReceiver::READ_TIMEOUT_MS);
        checkRecords(records);
        const int rate = receiver.packetRate();
        check(rate >= 0 && rate <= 128);
    }
    receiver.stop();
    check(backend.openHandles("1-1") == 0);
    return 0;
}
