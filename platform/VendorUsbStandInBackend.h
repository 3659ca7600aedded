#pragma once
// A scripted vendor-USB backend for tests: devices made of descriptor bytes,
// control requests answered from them or failed, and transfers that come back
// at set times of a test clock with scripted bytes, partly filled when they
// are aborted, stalled, or ended by the device leaving after a number of
// transfers. A wait that would block moves the test clock forward instead of
// sleeping, as the real wait would have taken that long.

#include "foundation/MillisecondClock.h"
#include "platform/VendorUsb.h"

#include <functional>
#include <map>
#include <memory>

namespace Zuvion {

// One delivery of the device on an endpoint: the transfers under way take it
// in the order they were begun, once the test clock reaches atMs. Bytes that
// do not fit into one transfer go to the next.
struct UsbScriptedTransfer {
    int64_t atMs = 0;
    std::vector<uint8_t> bytes;
    // Non-zero: the transfer that takes this delivery fails with this status
    // (USB_STATUS_STALL_PID, USB_STATUS_BUFFER_OVERRUN, ...) after the bytes.
    uint32_t usbStatus = USB_STATUS_SUCCESS;
    // An abort before atMs hands the first transfer under way this many of
    // the bytes; the rest stays due at atMs.
    std::size_t bytesIfAborted = 0;
};

struct VendorUsbStandInDevice {
    UsbDeviceEntry entry;
    std::vector<uint8_t> deviceDescriptor;
    std::vector<std::vector<uint8_t>> configurations; // by configuration index
    std::map<uint8_t, std::vector<uint8_t>> strings;  // by string index (0 the language list), any language
    int alternateSetting = 0;                         // what get-interface answers; < 0 fails it
    std::vector<std::pair<uint8_t, uint16_t>> failingRequests; // (bRequest, wValue) that stall
    bool failOpen = false;
    bool failClaim = false;
    bool ignoreAborts = false;   // transfers under way do not come back when aborted
    int goneAfterTransfers = -1; // the device leaves once this many transfers took deliveries; < 0 never
    // Every data transfer comes back at once as if the device had left, while
    // it stays listed and opens again: a receiver that drops off as soon as
    // it is read.
    bool lostAtFirstRead = false;
};

class VendorUsbStandInBackend : public VendorUsbBackend {
public:
    // nowMs reads the test clock, advanceMs moves it forward.
    VendorUsbStandInBackend(std::function<int64_t()> nowMs, std::function<void(int64_t)> advanceMs);
    explicit VendorUsbStandInBackend(ManualClock& clock)
        : VendorUsbStandInBackend([&clock] { return clock.nowMs(); },
                                  [&clock](int64_t ms) { clock.advanceMs(ms); }) {}
    ~VendorUsbStandInBackend() override;

    std::vector<UsbDeviceEntry> list(const UsbIds& ids) override;
    std::unique_ptr<VendorUsbHandle> open(const UsbDeviceEntry& entry) override;
    int64_t changeCount() override;

    // Adds a device (replacing one on the same path); a change.
    void plug(const VendorUsbStandInDevice& device);
    // The device leaves: transfers under way come back gone, and every later
    // call on its handles fails as gone; a change.
    void unplug(const std::string& path);
    // Whether changeCount reports changes (true at first).
    void setNotifications(bool available);
    void script(const std::string& path, uint8_t endpoint, const UsbScriptedTransfer& delivery);

    int listings() const;
    // Every open asked for the path, whether it succeeded or not.
    int openAttempts(const std::string& path) const;
    int openHandles(const std::string& path) const;
    std::vector<int> claimedInterfaces(const std::string& path) const;
    // Transfers begun and not yet back on the device.
    std::size_t transfersUnderWay(const std::string& path) const;
    // Transfers that were still out when a handle was closed.
    std::size_t transfersLeftOut(const std::string& path) const;
    std::vector<UsbControlSetup> controlRequests(const std::string& path) const;
    std::size_t deliveriesLeft(const std::string& path, uint8_t endpoint) const;

    struct Core;

private:
    std::shared_ptr<Core> m_core; // shared with the handles it gave out
};

} // namespace Zuvion
