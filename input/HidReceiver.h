#pragma once
// The receiver that presents itself as a HID device: finds matching
// receivers, reads their input reports, decrypts and decodes the packets and
// fills in lost ones, and reads and writes the feature report that carries
// the receiver's and the headset's versions and the player mask.

#include "foundation/MillisecondClock.h"
#include "input/HidReceiverIds.h"
#include "input/KeyLayouts.h"
#include "input/ReceiverDevice.h"
#include "input/StreamDecoder.h"
#include "platform/HidDevice.h"

#include <memory>
#include <string>
#include <vector>

namespace Zuvion {

// What the HID receivers of one stream share.
struct HidReceiverContext {
    HidBackend& backend;
    HidReceiverIds ids;
    std::shared_ptr<const StreamKeyLayouts> layouts; // null: not configured
    MillisecondClock& clock;
};

// The real backend with the configured ids and key layouts and the process
// clock.
std::shared_ptr<const HidReceiverContext> systemHidReceiverContext();

class HidReceiver : public ReceiverDevice {
public:
    static constexpr uint16_t USAGE_PAGE = 0xFFFF;
    static constexpr uint16_t USAGE = 2;
    // Most payload bytes one read gathers.
    static constexpr std::size_t RING_SIZE = 51200;
    // The list of receivers is renewed at least this often, notifications or not.
    static constexpr int64_t REENUMERATE_MS = 5000;

    explicit HidReceiver(std::shared_ptr<const HidReceiverContext> context);
    ~HidReceiver() override;

    int receiverCount() override;
    std::vector<std::string> listedNames() override { return m_devicePaths; }
    bool open(int index) override;
    bool openNamed(const std::string& name) override;
    bool close() override;
    bool isOpen() override;
    bool read(std::vector<SampleRecord>& records, int timeoutMs) override;
    bool sendCommand(uint8_t) override { return false; }
    std::wstring serialNumber() override;

    virtual uint16_t dongleVersion();
    // Read afresh when refresh is set or none is known. A failed read keeps
    // the last version read since open (and the key layout it chose); 0 only
    // while none has been read.
    virtual uint16_t headsetVersion(bool refresh);
    virtual int featureByte2();
    virtual bool setControlFlag(bool on);
    virtual bool controlFlag();
    virtual bool setPlayerMask(int mask);
    virtual int playerMask();
    // Fills paths with the matching receivers in enumeration order; true when
    // there is at least one.
    virtual bool enumerate(std::vector<std::string>& paths);

    const std::vector<std::string>& devicePaths() const { return m_devicePaths; }
    const StreamDecoder& decoder() const { return m_decoder; }

private:
    // A fresh feature report, byte 0 the report id 0; false when none could
    // be had with at least minLength bytes.
    bool readFeature(std::vector<uint8_t>& report, std::size_t minLength);
    bool writeByte1(uint8_t keep, uint8_t set);
    // Opens a path just listed; the receiver is closed.
    bool openPath(const std::string& path);
    void handleChanges();
    void renewList();

    std::shared_ptr<const HidReceiverContext> m_context;
    std::unique_ptr<HidDevice> m_device;         // null while closed
    std::unique_ptr<HidChangeMonitor> m_monitor; // null without notifications
    std::vector<std::string> m_devicePaths;
    int64_t m_lastEnumTicks = 0;
    int m_featureLength = 0;
    uint16_t m_dongleVersionCache = 0;  // 0: not read yet
    uint16_t m_headsetVersionCache = 0; // 0: not read yet
    // A version was read since open. Until then whether the stream is
    // encrypted is unknown, and reads decode nothing.
    bool m_headsetVersionKnown = false;
    bool m_versionMissingLogged = false;
    bool m_versionChecked = false;
    uint64_t m_droppedReports = 0; // as last reported by the open device
    StreamDecoder m_decoder;
    std::vector<uint8_t> m_rawBuffer; // payload of one read, reused
    std::vector<SampleRecord> m_decoded;
};

} // namespace Zuvion
