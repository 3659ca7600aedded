#pragma once
// The USB layer under the vendor-driver receiver: the present devices with
// given ids, and one open device with control transfers, claimed interfaces
// and asynchronous bulk, interrupt and isochronous transfers. VendorUsbDevice
// above it holds the descriptor logic and is the same for the real backend
// (libusb) and for the scripted stand-in that the tests drive.
//
// Threads: a backend may be used from several threads; one open device and
// its transfers are used by one thread at a time (the acquisition thread).
// Transfers make progress only inside waitTransfer and finishTransfer, on the
// caller's thread.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Zuvion {

// (vendor id, product id) pairs.
using UsbIds = std::vector<std::pair<uint16_t, uint16_t>>;

// One present device.
struct UsbDeviceEntry {
    std::string path; // "bus-port.port...", stable while the device stays plugged in
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint8_t bus = 0;
    uint8_t address = 0;
};

// USB statuses as the device layer reports them; 0 is success.
inline constexpr uint32_t USB_STATUS_SUCCESS = 0;
inline constexpr uint32_t USB_STATUS_STALL_PID = 0xC0000004;
inline constexpr uint32_t USB_STATUS_DEV_NOT_RESPONDING = 0xC0000005;
inline constexpr uint32_t USB_STATUS_BUFFER_OVERRUN = 0xC000000C;

// How a transfer ended. A completed or cancelled transfer is a success
// (usbStatus and systemStatus 0) carrying the bytes it moved; a stall, an
// overflow or another failure has a non-zero usbStatus; a device that is gone
// has usbStatus 0 and systemStatus ENODEV.
struct UsbTransferResult {
    bool finished = true; // false: still under way, nothing was taken
    std::size_t bytes = 0;
    uint32_t usbStatus = USB_STATUS_SUCCESS;
    int systemStatus = 0; // 0 or an errno value
    bool succeeded() const { return finished && usbStatus == USB_STATUS_SUCCESS && systemStatus == 0; }
};

// Kinds of endpoint, as bits 1-0 of an endpoint's attributes give them.
enum class UsbTransferType : uint8_t { Control = 0, Isochronous = 1, Bulk = 2, Interrupt = 3 };

// The setup stage of a control transfer; wLength is the data length.
struct UsbControlSetup {
    uint8_t requestType = 0; // bit 7 set: device to host
    uint8_t request = 0;
    uint16_t value = 0;
    uint16_t index = 0;
    uint16_t length = 0;
};

// What one asynchronous transfer moves.
struct UsbTransferRequest {
    uint8_t endpoint = 0; // address, bit 7 set for IN
    UsbTransferType type = UsbTransferType::Bulk;
    std::size_t length = 0;       // bytes to receive or send (the data stage of a control transfer)
    const uint8_t* out = nullptr; // the bytes to send; null for IN transfers
    int isoPackets = 0;           // isochronous packets the length is split into
    int timeoutMs = 0;            // 0: no time-out
    UsbControlSetup setup;        // control transfers only
};

// One isochronous packet's outcome.
struct UsbIsoPacketResult {
    uint32_t length = 0;
    uint32_t usbStatus = USB_STATUS_SUCCESS;
};

using UsbTransferId = uint64_t;
inline constexpr UsbTransferId NO_USB_TRANSFER = 0;

class VendorUsbHandle {
public:
    // Releases the claimed interfaces and closes the device. Transfers still
    // under way are cancelled; one that is not back shortly after is logged
    // and left in place (never freed under the system's feet), and so is the
    // device. Failures are logged, never thrown.
    virtual ~VendorUsbHandle() = default;

    // A control transfer, waited for: data holds setup.length bytes, sent for
    // OUT requests and filled for IN requests.
    virtual UsbTransferResult controlTransfer(const UsbControlSetup& setup, uint8_t* data, int timeoutMs) = 0;
    virtual bool claimInterface(int number) = 0;

    // Begins a transfer; NO_USB_TRANSFER with *refused telling why when it
    // cannot be begun (a gone device: usbStatus 0, systemStatus ENODEV).
    virtual UsbTransferId beginTransfer(const UsbTransferRequest& request, UsbTransferResult* refused) = 0;
    // True once the transfer is back (done, failed or cancelled); waits at
    // most timeoutMs. An unknown id answers true.
    virtual bool waitTransfer(UsbTransferId id, int timeoutMs) = 0;
    // The result of a transfer that is back, its bytes copied into buffer (at
    // most capacity; isochronous packets one after another) and, when asked,
    // its packets' outcomes; the transfer is forgotten. One still under way
    // answers finished = false and stays. An unknown id is a failure.
    virtual UsbTransferResult finishTransfer(UsbTransferId id, uint8_t* buffer, std::size_t capacity,
                                             std::vector<UsbIsoPacketResult>* packets) = 0;
    // Cancels the endpoint's transfers that are under way; they come back,
    // with what they had received, through waitTransfer.
    virtual bool abortEndpoint(uint8_t endpoint) = 0;
};

class VendorUsbBackend {
public:
    virtual ~VendorUsbBackend() = default;
    // The present devices with one of the ids, ordered by bus and port.
    virtual std::vector<UsbDeviceEntry> list(const UsbIds& ids) = 0;
    // Null when the device cannot be opened.
    virtual std::unique_ptr<VendorUsbHandle> open(const UsbDeviceEntry& entry) = 0;
    // A number that changes whenever a device arrives or leaves; -1 when this
    // system gives no such notifications.
    virtual int64_t changeCount() = 0;
};

} // namespace Zuvion
