#include "platform/UdevMonitor.h"

#include <libudev.h>
#include <poll.h>

#include <cstring>

namespace Zuvion {

std::unique_ptr<UdevMonitor> UdevMonitor::watch(const char* subsystem) {
    udev* context = udev_new();
    if (!context)
        return nullptr;
    udev_monitor* monitor = udev_monitor_new_from_netlink(context, "udev");
    if (!monitor || udev_monitor_filter_add_match_subsystem_devtype(monitor, subsystem, nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor) < 0) {
        if (monitor)
            udev_monitor_unref(monitor);
        udev_unref(context);
        return nullptr;
    }
    return std::unique_ptr<UdevMonitor>(new UdevMonitor(context, monitor));
}

UdevMonitor::~UdevMonitor() {
    udev_monitor_unref(m_monitor);
    udev_unref(m_udev);
}

std::vector<UdevMonitor::Change> UdevMonitor::poll() {
    std::vector<Change> changes;
    pollfd waiting{udev_monitor_get_fd(m_monitor), POLLIN, 0};
    while (::poll(&waiting, 1, 0) > 0 && (waiting.revents & POLLIN)) {
        udev_device* device = udev_monitor_receive_device(m_monitor);
        if (!device)
            break;
        const char* action = udev_device_get_action(device);
        const char* node = udev_device_get_devnode(device);
        if (action && node) {
            if (std::strcmp(action, "add") == 0)
                changes.push_back({true, node});
            else if (std::strcmp(action, "remove") == 0)
                changes.push_back({false, node});
        }
        udev_device_unref(device);
    }
    return changes;
}

} // namespace Zuvion
