#pragma once
// A scripted HID backend for tests: devices that come and go, input reports
// due at set times of a test clock, feature reports, devices lost after a
// number of reports or at the first read of every handle, and feature reads
// that fail. A read that would wait
// moves the test clock forward instead of sleeping, as the real wait would
// have taken that long.

#include "foundation/MillisecondClock.h"
#include "platform/HidDevice.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace Zuvion {

struct HidStandInDevice {
    HidDeviceInfo info;
    int inputReportLength = 33;   // report id included, as the layer counts
    int featureReportLength = 7;  // likewise
    std::vector<uint8_t> feature; // what a feature read answers (byte 0 is the report id)
    bool failOpen = false;
    bool failFeatureGets = false;
    bool failFeatureSets = false;
    int lostAfterReports = -1; // the device is lost once it delivered this many; < 0 never
    // Every handle is lost at its first read, while the device stays listed
    // and opens again: a receiver that drops off as soon as it is used.
    bool lostAtFirstRead = false;
};

class HidStandInBackend : public HidBackend {
public:
    // nowMs reads the test clock, advanceMs moves it forward.
    HidStandInBackend(std::function<int64_t()> nowMs, std::function<void(int64_t)> advanceMs);
    explicit HidStandInBackend(ManualClock& clock)
        : HidStandInBackend([&clock] { return clock.nowMs(); },
                            [&clock](int64_t ms) { clock.advanceMs(ms); }) {}
    ~HidStandInBackend() override;

    std::vector<HidDeviceInfo> enumerate() override;
    std::unique_ptr<HidDevice> open(const std::string& path) override;
    std::unique_ptr<HidChangeMonitor> monitorChanges() override;

    // Adds a device (replacing one with the same path) and announces it.
    void plug(const HidStandInDevice& device);
    // Removes the device and announces it; open handles hand out the reports
    // already due and then report the device lost.
    void unplug(const std::string& path);
    // Announces a change without changing the devices.
    void announce(const HidDeviceChange& change);
    // Whether monitorChanges gives a monitor (true at first).
    void setNotifications(bool available);

    // An input report payload (report id excluded) due at atMs on the device;
    // it is cut or padded to the device's report length.
    void scriptReport(const std::string& path, int64_t atMs, const std::vector<uint8_t>& payload);
    void setFeature(const std::string& path, const std::vector<uint8_t>& report);
    void setFailFeatureGets(const std::string& path, bool fail);
    // Only the next count feature gets of the device fail.
    void failNextFeatureGets(const std::string& path, int count);

    // What was written to the device's feature report, oldest first.
    std::vector<std::vector<uint8_t>> featureWrites(const std::string& path) const;
    int enumerations() const;
    // Every open asked for the path, whether it succeeded or not.
    int openAttempts(const std::string& path) const;
    int openHandles(const std::string& path) const;
    std::size_t pendingReports(const std::string& path) const;

    struct Core;

private:
    std::shared_ptr<Core> m_core; // shared with the handles and monitors it gave out
};

} // namespace Zuvion
