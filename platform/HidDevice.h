#pragma once
// The HID layer under the receivers: enumeration, one open device with
// buffered input reports and feature reports, and arrival and removal
// changes. The receiver logic above it is the same for the real backend and
// for the scripted stand-in that the tests drive.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Zuvion {

// One top-level collection of a present HID device.
struct HidDeviceInfo {
    std::string path;
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint16_t usagePage = 0;
    uint16_t usage = 0;
    std::wstring serialNumber;
};

enum class HidReadStatus {
    Reports, // one or more reports were taken
    Timeout, // nothing arrived within the timeout; the device stays usable
    Lost,    // the device is gone and nothing is left to take
};

// An open device. Called from one thread (the acquisition thread); the real
// backend fills its report buffer from a reader thread of its own.
class HidDevice {
public:
    virtual ~HidDevice() = default;

    // Waits up to timeoutMs for the first input report, then appends to
    // `payload` every report already queued that still fits in maxBytes.
    // Each report arrives as inputReportLength() - 1 bytes: the report-ID
    // byte is removed here, whether or not the device numbers its reports.
    // Reports queued before the device was lost are handed out before Lost.
    virtual HidReadStatus readReports(std::vector<uint8_t>& payload, int timeoutMs, std::size_t maxBytes) = 0;

    // `report` holds featureReportLength() bytes with the report id in byte 0;
    // the answer replaces them. False when the device refuses.
    virtual bool getFeatureReport(std::vector<uint8_t>& report) = 0;
    virtual bool setFeatureReport(const std::vector<uint8_t>& report) = 0;

    // Report lengths as Windows counts them: the longest report plus one
    // byte for the report id; 0 when the device has no report of that kind.
    virtual int inputReportLength() const = 0;
    virtual int featureReportLength() const = 0;

    // Empty when the device gives none.
    virtual std::wstring serialNumber() = 0;

    virtual bool isLost() const = 0;
    // Input reports thrown away because the buffer was full.
    virtual uint64_t droppedReports() const = 0;
};

struct HidDeviceChange {
    enum Kind { Arrival, Removal };
    Kind kind = Arrival;
    std::string path;
};

// Arrival and removal of HID devices since the last poll.
class HidChangeMonitor {
public:
    virtual ~HidChangeMonitor() = default;
    // Never blocks.
    virtual std::vector<HidDeviceChange> poll() = 0;
};

class HidBackend {
public:
    virtual ~HidBackend() = default;
    // Every top-level collection of every present HID device.
    virtual std::vector<HidDeviceInfo> enumerate() = 0;
    // Null when the path cannot be opened for reading and writing.
    virtual std::unique_ptr<HidDevice> open(const std::string& path) = 0;
    // Null when this system gives no change notifications.
    virtual std::unique_ptr<HidChangeMonitor> monitorChanges() = 0;
};

} // namespace Zuvion
