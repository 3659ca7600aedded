#pragma once
// The Linux backend of the HID layer: hidapi on hidraw for enumeration,
// reads, feature reports and serials, and a udev monitor on the hidraw
// subsystem for arrival and removal.

#include "platform/HidDevice.h"

namespace Zuvion {

class HidrawBackend : public HidBackend {
public:
    // How many input reports an open device keeps for the acquisition
    // thread: what a hundred reads of sixteen reports would hold, over ten
    // seconds at 128 reports a second.
    static constexpr std::size_t REPORT_BUFFER = 1600;

    HidrawBackend();
    std::vector<HidDeviceInfo> enumerate() override;
    std::unique_ptr<HidDevice> open(const std::string& path) override;
    std::unique_ptr<HidChangeMonitor> monitorChanges() override;
};

} // namespace Zuvion
