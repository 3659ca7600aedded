// Lists the USB-serial bridges that the Linux backend finds, with the fields
// the receivers match on and which receiver each would be, and whether
// arrival and removal can be watched. With --open it also opens every bridge
// that matches, sets its receiver's rate, shows the rate read back and counts
// the bytes that arrive within a second. Exit code 0 also when nothing is
// found, so that it can run anywhere.

#include "input/BridgeReceiverIds.h"
#include "input/ReceiverSettings.h"
#include "input/UsbXpressReceiver.h"
#include "platform/TtySerialBridgeBackend.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

using namespace Zuvion;

namespace {

std::string printable(const std::string& text) {
    std::string out;
    for (char c : text)
        out += (c >= 0x20 && c < 0x7F) ? c : '?';
    return out;
}

// Opens the bridge as its receiver would and reports what the line does.
void tryOpen(SerialBridgeBackend& backend, const SerialBridgeInfo& info, std::size_t slotSize, int baud) {
    auto port = backend.open(info.linkName, slotSize, std::size_t(UsbXpressReceiver::SLOT_COUNT));
    if (!port) {
        std::printf("    cannot open (see docs/serial-bridge-receivers.md for access)\n");
        return;
    }
    if (!port->setBaudRate(baud) || !port->setFlowControl(SerialFlowControl{}) || !port->flush()) {
        std::printf("    opens, but refuses %d baud 8N1 without flow control\n", baud);
        return;
    }
    SerialChunks chunks;
    std::size_t bytes = 0;
    for (int i = 0; i < 10; ++i) {
        chunks.clear();
        if (port->read(chunks, 100, std::size_t(UsbXpressReceiver::SLOT_COUNT)) == SerialReadStatus::Lost) {
            std::printf("    lost while reading\n");
            break;
        }
        bytes += chunks.bytes.size();
    }
    std::printf("    opens at %d baud (asked %d); %zu bytes in one second\n", port->baudRate(), baud, bytes);
}

} // namespace

int main(int argc, char** argv) {
    const bool open = argc > 1 && std::strcmp(argv[1], "--open") == 0;
    try {
        const BridgeReceiverIds ids = loadBridgeReceiverIds(receiverSettingsPath());
        std::printf("%s: %s; %s: %s\n", BRIDGE_IDS_30_KEY, ids.ids30.empty() ? "not set" : "set",
                    BRIDGE_IDS_40_KEY, ids.ids40.empty() ? "not set" : "set");
        TtySerialBridgeBackend backend;
        const auto bridges = backend.enumerate();
        std::printf("%zu USB-serial bridge(s) found\n", bridges.size());
        for (const SerialBridgeInfo& info : bridges) {
            const bool is30 = info.complete && ids.ids30.matches(info.vendorId, info.productId);
            const bool is40 = info.complete && ids.ids40.matches(info.vendorId, info.productId);
            std::printf("%s  vendor %04x product %04x  serial \"%s\"  \"%s\"  %s\n", info.linkName.c_str(),
                        info.vendorId, info.productId, printable(info.serialNumber).c_str(),
                        printable(info.description).c_str(),
                        !info.complete ? "ids unreadable"
                        : is30         ? "16-channel receiver"
                        : is40         ? "4-channel receiver"
                                       : "not a receiver");
            if (open && is30)
                tryOpen(backend, info, UsbXpressReceiver30::SLOT_SIZE, UsbXpressReceiver30::BAUD_RATE);
            else if (open && is40)
                tryOpen(backend, info, UsbXpressReceiver40::SLOT_SIZE, UsbXpressReceiver40::BAUD_RATE);
        }
        const bool watching = backend.monitorChanges() != nullptr;
        std::printf("arrival and removal notifications: %s\n", watching ? "available" : "not available");
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bridge probe failed: %s\n", e.what());
        return 1;
    }
}
