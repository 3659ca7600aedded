#pragma once
// The receivers built on a USB-to-serial bridge: UsbXpressReceiver lists the
// matching bridges, opens one as a port and gathers its bytes; its two
// variants frame, decode and filter the plain packets of their headsets
// (BridgePackets.h) into 128 Hz records. No decryption and no lost-packet
// filling apply.
//
// Used on the acquisition thread only. A read takes the chunks the port has
// received, each as one completed read slot: appended to the carried bytes,
// parsed, and the unparsed tail (at most one packet) carried to the next.

#include "foundation/MillisecondClock.h"
#include "input/BridgePackets.h"
#include "input/BridgeReceiverIds.h"
#include "input/ReceiverDevice.h"
#include "platform/SerialBridge.h"

#include <memory>
#include <string>
#include <vector>

namespace Zuvion {

// What the bridge receivers of one stream share.
struct BridgeReceiverContext {
    SerialBridgeBackend& backend;
    BridgeReceiverIds ids;
    MillisecondClock& clock;
};

// The real backend with the configured ids and the process clock.
std::shared_ptr<const BridgeReceiverContext> systemBridgeReceiverContext();

// The open bridge's texts: ids as lower-case hexadecimal.
struct BridgeDeviceStrings {
    std::string serialNumber;
    std::string vendorId;
    std::string productId;
    std::string description;
    std::string linkName;
};

class UsbXpressReceiver : public ReceiverDevice {
public:
    // Read slots: the port keeps at least this many slots of bytes between reads.
    static constexpr int SLOT_COUNT = 100;
    static constexpr int READ_TIMEOUT_MS = 1000;
    static constexpr int WRITE_TIMEOUT_MS = 1000;
    // receiverCount is asked on every acquisition pass; the list is renewed
    // at least this often, and at once when the change monitor sees a bridge
    // come or go.
    static constexpr int64_t RELIST_MS = 500;

    ~UsbXpressReceiver() override;

    int receiverCount() override;
    std::vector<std::string> listedNames() override { return m_linkNames; }
    // Lists afresh; a failed step releases the port and leaves the receiver closed.
    bool open(int index) override;
    // Likewise; the name is compared without regard to case.
    bool openNamed(const std::string& linkName) override;
    // Releases the port, also one whose bridge was lost.
    bool close() override;
    bool isOpen() override;
    // Empties records first, then fills them with what arrived.
    bool read(std::vector<SampleRecord>& records, int timeoutMs) override;
    // True when written; a lost port closes the receiver; false otherwise.
    bool sendCommand(uint8_t command) override;
    // The bridge's serial number widened byte by byte; empty when closed.
    std::wstring serialNumber() override;

    // Fills linkNames with the link names of every bridge with this variant's
    // ids, in link-name order (bridges of other products, and bridges whose
    // texts could not be read, are skipped); true when there is at least one.
    virtual bool enumerate(std::vector<std::string>& linkNames);
    // Whether the list holds the name, compared without regard to case.
    bool hasLinkName(const std::string& name) const;
    void refresh();

    // One completed read slot: its bytes are appended to the carried ones
    // and parsed; records gets what they yield. Bytes beyond a slot's size
    // are taken as further slots.
    void takeSlot(const uint8_t* bytes, std::size_t length, std::vector<SampleRecord>& records);

    const std::vector<std::string>& linkNames() const { return m_linkNames; }
    const BridgeDeviceStrings& deviceStrings() const { return m_strings; }
    int baudRate() const { return m_baudRate; }
    // The rate the open port reports it runs at; 0 while closed.
    int portBaudRate() const { return m_port ? m_port->baudRate() : 0; }
    std::size_t packetSize() const { return m_packetSize; }
    std::size_t slotSize() const { return m_slotSize; }
    std::size_t carryCapacity() const { return m_carry.size(); }
    std::size_t carryLength() const { return m_carryLength; }

protected:
    // ids: this variant's vendor:product pair (none: nothing is listed).
    UsbXpressReceiver(std::shared_ptr<const BridgeReceiverContext> context, const HidReceiverIds& ids,
                      int channels, std::size_t slotSize, std::size_t packetSize, int baudRate);

    // Decodes the packets of the bytes into records (appended); answers the
    // count of bytes left unparsed at the end.
    virtual std::size_t parsePackets(const uint8_t* bytes, std::size_t length,
                                     std::vector<SampleRecord>& records) = 0;

private:
    void release();

    std::shared_ptr<const BridgeReceiverContext> m_context;
    const HidReceiverIds m_ids;
    const std::size_t m_slotSize;
    const std::size_t m_packetSize;
    const int m_baudRate;
    std::unique_ptr<SerialBridgePort> m_port;             // null while closed
    std::unique_ptr<SerialBridgeChangeMonitor> m_monitor; // null without notifications
    std::vector<SerialBridgeInfo> m_bridges;              // the matching bridges, as last listed
    std::vector<std::string> m_linkNames;                 // their link names
    bool m_listed = false;                                // listed at least once
    int64_t m_lastListMs = 0;
    BridgeDeviceStrings m_strings;
    std::vector<uint8_t> m_carry; // slotSize + slotSize / 2 bytes
    std::size_t m_carryLength = 0;
    uint64_t m_droppedBytes = 0; // as last reported by the open port
    SerialChunks m_chunks;       // reused by every read
};

// A variant: the base over its packets' decoder.
template <typename Decoder> class UsbXpressVariant : public UsbXpressReceiver {
public:
    const Decoder& decoder() const { return m_decoder; }

protected:
    using UsbXpressReceiver::UsbXpressReceiver;
    std::size_t parsePackets(const uint8_t* bytes, std::size_t length,
                             std::vector<SampleRecord>& records) override {
        return m_decoder.parse(bytes, length, records);
    }

private:
    Decoder m_decoder;
};

// The 16-channel receiver of board 5: 33-byte packets at 888888 baud, read
// in slots of 990 bytes (30 packets).
class UsbXpressReceiver30 final : public UsbXpressVariant<Bridge30Decoder> {
public:
    static constexpr std::size_t SLOT_SIZE = 990;
    static constexpr int BAUD_RATE = 888888;
    explicit UsbXpressReceiver30(std::shared_ptr<const BridgeReceiverContext> context)
        : UsbXpressVariant(context, context->ids.ids30, BRIDGE30_CHANNELS, SLOT_SIZE, BRIDGE30_PACKET_SIZE,
                           BAUD_RATE) {}
};

// The 4-channel receiver of board 6: 9-byte packets at 625000 baud, read in
// slots of 900 bytes (100 packets).
class UsbXpressReceiver40 final : public UsbXpressVariant<Bridge40Decoder> {
public:
    static constexpr std::size_t SLOT_SIZE = 900;
    static constexpr int BAUD_RATE = 625000;
    explicit UsbXpressReceiver40(std::shared_ptr<const BridgeReceiverContext> context)
        : UsbXpressVariant(context, context->ids.ids40, BRIDGE40_CHANNELS, SLOT_SIZE, BRIDGE40_PACKET_SIZE,
                           BAUD_RATE) {}
};

} // namespace Zuvion
