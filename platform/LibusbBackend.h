#pragma once
// The Linux backend of the vendor USB layer: libusb-1.0, which needs no
// driver of ours. Transfers are asynchronous; their completions (and the
// arrival and removal of devices, where libusb reports them) are handled
// inside the waits, on the caller's thread. Without USB access (no device
// nodes in /dev/bus/usb, or libusb cannot be set up) nothing is listed and
// the log says why at level 1; so does a device this user may not open.
// A device whose interface a kernel driver holds is not taken from it.
//
// Threads: events are handled by whichever thread waits, so one thread at a
// time should use a backend and its handles (the acquisition thread does).

#include "platform/VendorUsb.h"

#include <memory>

namespace Zuvion {

class LibusbBackend : public VendorUsbBackend {
public:
    LibusbBackend();
    // Open handles must be gone before their backend.
    ~LibusbBackend() override;
    LibusbBackend(const LibusbBackend&) = delete;
    LibusbBackend& operator=(const LibusbBackend&) = delete;

    std::vector<UsbDeviceEntry> list(const UsbIds& ids) override;
    std::unique_ptr<VendorUsbHandle> open(const UsbDeviceEntry& entry) override;
    int64_t changeCount() override;

    // Whether libusb could be set up, and whether it reports arrivals and removals.
    bool available() const;
    bool hasHotplug() const;

    struct Context;

private:
    std::unique_ptr<Context> m_context;
};

// The process's backend, set up on first use and kept to the end of the
// process, as devices may still be open then.
LibusbBackend& systemLibusbBackend();

} // namespace Zuvion
