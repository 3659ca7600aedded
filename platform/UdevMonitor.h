#pragma once
// Arrival and removal of the device nodes of one udev subsystem, as the
// change monitors of the Linux backends watch them.

#include <memory>
#include <string>
#include <vector>

struct udev;
struct udev_monitor;

namespace Zuvion {

class UdevMonitor {
public:
    struct Change {
        bool added = false; // else removed
        std::string node;
    };

    // Null when udev cannot be watched here.
    static std::unique_ptr<UdevMonitor> watch(const char* subsystem);
    ~UdevMonitor();
    UdevMonitor(const UdevMonitor&) = delete;
    UdevMonitor& operator=(const UdevMonitor&) = delete;

    // The additions and removals since the last poll; never blocks.
    std::vector<Change> poll();

private:
    UdevMonitor(udev* context, udev_monitor* monitor) : m_udev(context), m_monitor(monitor) {}
    udev* m_udev;
    udev_monitor* m_monitor;
};

} // namespace Zuvion
