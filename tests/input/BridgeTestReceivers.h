#pragma once
// Bridge receivers on the scripted serial-bridge backend: what the bridge
// receiver, stream and benchmark code share.

#include "foundation/MillisecondClock.h"
#include "input/UsbXpressReceiver.h"
#include "platform/SerialBridgeStandInBackend.h"

#include <memory>
#include <string>

namespace ZuvTest {

using namespace Zuvion;

inline constexpr uint16_t BRIDGE_VENDOR = 0x10c4;
inline constexpr uint16_t BRIDGE_PRODUCT_30 = 0x8a30;
inline constexpr uint16_t BRIDGE_PRODUCT_40 = 0x8a40;

inline BridgeReceiverIds testBridgeIds() {
    BridgeReceiverIds ids;
    ids.ids30.pairs = {{BRIDGE_VENDOR, BRIDGE_PRODUCT_30}};
    ids.ids40.pairs = {{BRIDGE_VENDOR, BRIDGE_PRODUCT_40}};
    return ids;
}

// A stand-in backend on a test clock, with a context whose receivers match
// the test ids.
struct TestBridges {
    ManualClock clock{70000};
    SerialBridgeStandInBackend backend{clock};
    std::shared_ptr<const BridgeReceiverContext> context =
        std::make_shared<const BridgeReceiverContext>(BridgeReceiverContext{backend, testBridgeIds(), clock});

    static SerialBridgeStandInDevice device(const std::string& linkName, uint16_t productId,
                                            const std::string& serial = "SB-0001") {
        SerialBridgeStandInDevice d;
        d.info = {serial, BRIDGE_VENDOR, productId, "EEG receiver", linkName, true};
        return d;
    }
    void plug(const std::string& linkName, uint16_t productId, const std::string& serial = "SB-0001") {
        backend.plug(device(linkName, productId, serial));
    }
};

} // namespace ZuvTest
