#pragma once
// The research receiver reached through the vendor USB layer: keeps 400
// transfers of 512 bytes in flight on the device's first data endpoint, cuts
// what they bring into 23-byte packets, assembles groups of four packets into
// 27-value frames and fills in single lost frames.
//
// Threads: the acquisition thread only. No call blocks longer than the
// receiver read time-out (20 ms), except stop, which gives the transfers
// still out up to a second to come back before the device is closed.

#include "foundation/MillisecondClock.h"
#include "input/HidReceiverIds.h"
#include "input/RawUsbRecord.h"
#include "platform/VendorUsbDevice.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace Zuvion {

// What the raw USB receivers of one stream share.
struct RawUsbReceiverContext {
    VendorUsbBackend& backend;
    HidReceiverIds ids; // RAW_USB_IDS
    MillisecondClock& clock;
};

// The libusb backend with the configured RAW_USB_IDS and the process clock.
std::shared_ptr<const RawUsbReceiverContext> systemRawUsbReceiverContext();

class RawUsbReceiver {
public:
    static constexpr int SLOT_COUNT = 400;
    static constexpr std::size_t TRANSFER_SIZE = 512;
    static constexpr int SLOTS_PER_READ = 4;
    // All the waiting one read may do.
    static constexpr int READ_TIMEOUT_MS = 20;
    // How long a read waits for a slot before it aborts the endpoint.
    static constexpr int SLOT_WAIT_MS = 5;
    // How long stop waits for the transfers still out, all together.
    static constexpr int STOP_WAIT_MS = 1000;
    static constexpr int MAX_COUNTER = 63;
    static constexpr int MAX_GAP = 1;
    static constexpr int SAMPLING_RATE = LostPacketTracker<RawUsbRecord>::SAMPLING_RATE;

    explicit RawUsbReceiver(std::shared_ptr<const RawUsbReceiverContext> context);
    // Stops; never throws.
    ~RawUsbReceiver();
    RawUsbReceiver(const RawUsbReceiver&) = delete;
    RawUsbReceiver& operator=(const RawUsbReceiver&) = delete;

    // The receivers the device layer reports present.
    int deviceCount();
    // Their device paths, in the order open() counts them.
    std::vector<std::string> listedNames() { return m_device.devicePaths(); }
    // Opens the index-th present receiver and begins a transfer on every
    // slot. False when there is none, it cannot be opened, or it has no IN
    // endpoint after the control endpoint (logged).
    bool open(int index);
    // Likewise the present receiver with that device path (one of
    // listedNames()); false when it is no longer present.
    bool openNamed(const std::string& path);
    // Whether the device has a valid handle.
    bool isOpen() const { return m_device.isOpen(); }
    // Collects up to four slots, waiting at most READ_TIMEOUT_MS in all, and
    // replaces records with the frames they complete. False when nothing is
    // open or the receiver is gone (it is stopped then).
    bool read(std::vector<RawUsbRecord>& records);
    // Read from the device's string descriptor at open; empty when it gives none.
    std::wstring serialNumber() const { return wideText(m_device.serialNumber()); }
    // Cancels every transfer and collects them, a second at most in all,
    // then closes the device; a transfer still out is logged. Always true.
    bool stop();
    // Stop, under the name the receiver streams use.
    bool close() { return stop(); }

    // Frames received in the last second, 0..128.
    int packetRate() { return m_losses.packetRate(); }
    int samplingRate() const { return SAMPLING_RATE; }

    const VendorUsbDevice& device() const { return m_device; }
    VendorUsbEndpoint* dataEndpoint() const { return m_dataEndpoint; }
    int currentSlot() const { return m_currentSlot; }
    int expectedPacket() const { return m_assembler.expectedPacket(); }

private:
    enum class Collected { Bytes, NotBack, Gone };
    // Ends an open once the device layer has opened the device (opened
    // false: it could not): finds the data endpoint and begins the transfers.
    bool startReading(bool opened);
    // Waits for the slot's transfer within the read's deadline (aborting the
    // endpoint when it is slow) and appends what it brought.
    Collected collect(int slot, int64_t deadline);
    // Begins a new transfer on the slot; false when the device is gone.
    bool begin(int slot);
    bool isGone(uint32_t usbStatus) const;

    std::shared_ptr<const RawUsbReceiverContext> m_context;
    LostPacketTracker<RawUsbRecord> m_losses;
    RawUsbAssembler m_assembler;
    VendorUsbDevice m_device;
    VendorUsbEndpoint* m_dataEndpoint = nullptr; // set at open, cleared at stop
    int m_currentSlot = 0;
    std::array<UsbTransferId, SLOT_COUNT> m_slots{}; // NO_USB_TRANSFER: nothing under way
    std::vector<uint8_t> m_scratch;                  // the bytes of one read
    std::vector<RawUsbRecord> m_assembled;
};

} // namespace Zuvion
