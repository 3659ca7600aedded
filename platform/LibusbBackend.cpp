#include "platform/LibusbBackend.h"

#include "foundation/Log.h"

#include <libusb.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <map>
#include <tuple>

namespace Zuvion {

namespace {

using SteadyClock = std::chrono::steady_clock;

// How long a closing handle gives its cancelled transfers to come back; its
// user has normally collected them already (the receiver waits a second).
constexpr int CLOSE_WAIT_MS = 100;
constexpr int MAX_PORT_DEPTH = 8;
// Where the device nodes that libusb opens live.
constexpr const char* USB_DEVICE_NODES = "/dev/bus/usb";

UsbTransferResult failure(uint32_t usbStatus, int systemStatus) {
    UsbTransferResult result;
    result.usbStatus = usbStatus;
    result.systemStatus = systemStatus;
    return result;
}

// A libusb error code as the layer's statuses: a gone device is a failure
// whose USB status reads success, so the receiver takes it as gone.
UsbTransferResult fromError(int error) {
    switch (error) {
    case LIBUSB_ERROR_NO_DEVICE:
        return failure(USB_STATUS_SUCCESS, ENODEV);
    case LIBUSB_ERROR_PIPE:
        return failure(USB_STATUS_STALL_PID, EPIPE);
    case LIBUSB_ERROR_OVERFLOW:
        return failure(USB_STATUS_BUFFER_OVERRUN, EOVERFLOW);
    case LIBUSB_ERROR_TIMEOUT:
        return failure(USB_STATUS_DEV_NOT_RESPONDING, ETIMEDOUT);
    case LIBUSB_ERROR_BUSY:
        return failure(USB_STATUS_DEV_NOT_RESPONDING, EBUSY);
    case LIBUSB_ERROR_NO_MEM:
        return failure(USB_STATUS_DEV_NOT_RESPONDING, ENOMEM);
    default:
        return failure(USB_STATUS_DEV_NOT_RESPONDING, EIO);
    }
}

// How a transfer ended: completed and cancelled ones carry their bytes.
UsbTransferResult fromStatus(int status) {
    switch (status) {
    case LIBUSB_TRANSFER_COMPLETED:
    case LIBUSB_TRANSFER_CANCELLED:
        return UsbTransferResult{};
    case LIBUSB_TRANSFER_STALL:
        return failure(USB_STATUS_STALL_PID, EPIPE);
    case LIBUSB_TRANSFER_OVERFLOW:
        return failure(USB_STATUS_BUFFER_OVERRUN, EOVERFLOW);
    case LIBUSB_TRANSFER_NO_DEVICE:
        return failure(USB_STATUS_SUCCESS, ENODEV);
    case LIBUSB_TRANSFER_TIMED_OUT:
        return failure(USB_STATUS_DEV_NOT_RESPONDING, ETIMEDOUT);
    default:
        return failure(USB_STATUS_DEV_NOT_RESPONDING, EIO);
    }
}

timeval timeLeft(SteadyClock::time_point deadline) {
    const auto left = std::max<int64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(deadline - SteadyClock::now()).count(), 0);
    timeval tv{};
    tv.tv_sec = time_t(left / 1000000);
    tv.tv_usec = suseconds_t(left % 1000000);
    return tv;
}

struct PortPath {
    uint8_t bus = 0;
    std::vector<uint8_t> ports;
    uint8_t address = 0;
    bool operator<(const PortPath& o) const {
        return std::tie(bus, ports, address) < std::tie(o.bus, o.ports, o.address);
    }
};

PortPath portPath(libusb_device* device) {
    PortPath p;
    p.bus = libusb_get_bus_number(device);
    p.address = libusb_get_device_address(device);
    uint8_t ports[MAX_PORT_DEPTH] = {};
    const int depth = libusb_get_port_numbers(device, ports, MAX_PORT_DEPTH);
    if (depth > 0)
        p.ports.assign(ports, ports + depth);
    return p;
}

std::string pathText(const PortPath& p) {
    std::string text = std::to_string(p.bus) + "-";
    for (std::size_t i = 0; i < p.ports.size(); ++i)
        text += (i ? "." : "") + std::to_string(p.ports[i]);
    if (p.ports.empty())
        text += "0";
    return text;
}

struct Transfer {
    libusb_transfer* transfer = nullptr;
    std::vector<uint8_t> buffer; // the setup stage first for control transfers
    UsbTransferType type = UsbTransferType::Bulk;
    uint8_t endpoint = 0;
    int completed = 0; // set by the completion callback, on the waiting thread
};

void LIBUSB_CALL transferDone(libusb_transfer* transfer) {
    static_cast<Transfer*>(transfer->user_data)->completed = 1;
}

class LibusbHandle : public VendorUsbHandle {
public:
    LibusbHandle(libusb_context* context, libusb_device_handle* handle, std::string path)
        : m_context(context), m_handle(handle), m_path(std::move(path)) {}

    ~LibusbHandle() override {
        std::size_t out = 0;
        for (auto& [id, t] : m_transfers)
            if (!t->completed) {
                libusb_cancel_transfer(t->transfer);
                ++out;
            }
        const auto deadline = SteadyClock::now() + std::chrono::milliseconds(CLOSE_WAIT_MS);
        while (out > 0 && SteadyClock::now() < deadline) {
            timeval tv = timeLeft(deadline);
            libusb_handle_events_timeout_completed(m_context, &tv, nullptr);
            out = std::size_t(std::count_if(m_transfers.begin(), m_transfers.end(),
                                            [](const auto& entry) { return !entry.second->completed; }));
        }
        if (out > 0) {
            // Freeing a transfer that the system still holds would let it
            // write into freed memory: it, and the device, stay as they are.
            logMessage(LOG_ERROR,
                       "VendorUsb: %zu transfers of %s did not come back; the device is left open.", out,
                       m_path.c_str());
            for (auto& entry : m_transfers)
                if (!entry.second->completed)
                    (void)entry.second.release();
            return;
        }
        for (auto& [id, t] : m_transfers)
            libusb_free_transfer(t->transfer);
        for (const int number : m_claimed) {
            const int rc = libusb_release_interface(m_handle, number);
            if (rc < 0 && rc != LIBUSB_ERROR_NO_DEVICE)
                logMessage(LOG_ERROR, "VendorUsb: interface %d of %s was not released: %s.", number,
                           m_path.c_str(), libusb_error_name(rc));
        }
        libusb_close(m_handle);
    }

    UsbTransferResult controlTransfer(const UsbControlSetup& setup, uint8_t* data, int timeoutMs) override {
        const int rc =
            libusb_control_transfer(m_handle, setup.requestType, setup.request, setup.value, setup.index,
                                    data, setup.length, unsigned(std::max(timeoutMs, 0)));
        if (rc < 0)
            return fromError(rc);
        UsbTransferResult result;
        result.bytes = std::size_t(rc);
        return result;
    }

    bool claimInterface(int number) override {
        const int rc = libusb_claim_interface(m_handle, number);
        if (rc < 0) {
            logMessage(LOG_WARNING, "VendorUsb: interface %d of %s cannot be claimed: %s.", number,
                       m_path.c_str(), libusb_error_name(rc));
            return false;
        }
        m_claimed.push_back(number);
        return true;
    }

    UsbTransferId beginTransfer(const UsbTransferRequest& request, UsbTransferResult* refused) override {
        const auto refuse = [refused](const UsbTransferResult& why) {
            if (refused)
                *refused = why;
            return NO_USB_TRANSFER;
        };
        const bool control = request.type == UsbTransferType::Control;
        const std::size_t setupSize = control ? LIBUSB_CONTROL_SETUP_SIZE : 0;
        if (request.length > std::size_t(INT_MAX) - setupSize || (control && request.length > 0xFFFF) ||
            request.isoPackets < 0)
            return refuse(failure(USB_STATUS_DEV_NOT_RESPONDING, EINVAL));
        const int isoPackets =
            request.type == UsbTransferType::Isochronous ? std::max(request.isoPackets, 1) : 0;
        auto t = std::make_unique<Transfer>();
        t->transfer = libusb_alloc_transfer(isoPackets);
        if (!t->transfer)
            return refuse(failure(USB_STATUS_DEV_NOT_RESPONDING, ENOMEM));
        t->type = request.type;
        t->endpoint = request.endpoint;
        t->buffer.assign(setupSize + request.length, 0);
        if (request.out && request.length)
            std::memcpy(t->buffer.data() + setupSize, request.out, request.length);
        const int length = int(request.length);
        const unsigned timeout = unsigned(std::max(request.timeoutMs, 0));
        switch (request.type) {
        case UsbTransferType::Control:
            libusb_fill_control_setup(t->buffer.data(), request.setup.requestType, request.setup.request,
                                      request.setup.value, request.setup.index, uint16_t(length));
            libusb_fill_control_transfer(t->transfer, m_handle, t->buffer.data(), transferDone, t.get(),
                                         timeout);
            break;
        case UsbTransferType::Bulk:
            libusb_fill_bulk_transfer(t->transfer, m_handle, request.endpoint, t->buffer.data(), length,
                                      transferDone, t.get(), timeout);
            break;
        case UsbTransferType::Interrupt:
            libusb_fill_interrupt_transfer(t->transfer, m_handle, request.endpoint, t->buffer.data(), length,
                                           transferDone, t.get(), timeout);
            break;
        case UsbTransferType::Isochronous: {
            libusb_fill_iso_transfer(t->transfer, m_handle, request.endpoint, t->buffer.data(), length,
                                     isoPackets, transferDone, t.get(), timeout);
            const int each = (length + isoPackets - 1) / isoPackets;
            int left = length;
            for (int p = 0; p < isoPackets; ++p) {
                t->transfer->iso_packet_desc[p].length = unsigned(std::min(left, each));
                left -= std::min(left, each);
            }
            break;
        }
        }
        const int rc = libusb_submit_transfer(t->transfer);
        if (rc < 0) {
            libusb_free_transfer(t->transfer);
            return refuse(fromError(rc));
        }
        const UsbTransferId id = m_nextId++;
        m_transfers.emplace(id, std::move(t));
        return id;
    }

    bool waitTransfer(UsbTransferId id, int timeoutMs) override {
        const auto it = m_transfers.find(id);
        if (it == m_transfers.end())
            return true;
        Transfer& t = *it->second;
        const auto deadline = SteadyClock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
        // At least one pass, so that a wait of 0 still takes completions that are in.
        do {
            timeval tv = timeLeft(deadline);
            const int rc = libusb_handle_events_timeout_completed(m_context, &tv, &t.completed);
            if (rc < 0 && rc != LIBUSB_ERROR_INTERRUPTED)
                break;
        } while (!t.completed && SteadyClock::now() < deadline);
        return t.completed != 0;
    }

    UsbTransferResult finishTransfer(UsbTransferId id, uint8_t* buffer, std::size_t capacity,
                                     std::vector<UsbIsoPacketResult>* packets) override {
        const auto it = m_transfers.find(id);
        if (it == m_transfers.end())
            return failure(USB_STATUS_DEV_NOT_RESPONDING, EINVAL);
        Transfer& t = *it->second;
        if (!t.completed) {
            UsbTransferResult pending;
            pending.finished = false;
            pending.systemStatus = EINPROGRESS;
            return pending;
        }
        libusb_transfer* done = t.transfer;
        UsbTransferResult result = fromStatus(done->status);
        if (packets)
            packets->clear();
        std::size_t taken = 0;
        const auto take = [&](const uint8_t* from, std::size_t count) {
            count = std::min(count, capacity - taken);
            if (buffer && count)
                std::memcpy(buffer + taken, from, count);
            taken += count;
        };
        if (t.type == UsbTransferType::Isochronous) {
            std::size_t offset = 0;
            for (int p = 0; p < done->num_iso_packets; ++p) {
                const libusb_iso_packet_descriptor& d = done->iso_packet_desc[p];
                take(done->buffer + offset, std::min<std::size_t>(d.actual_length, d.length));
                offset += d.length;
                if (packets)
                    packets->push_back({d.actual_length, fromStatus(d.status).usbStatus});
            }
        } else {
            const std::size_t setupSize = t.type == UsbTransferType::Control ? LIBUSB_CONTROL_SETUP_SIZE : 0;
            const std::size_t actual = std::min<std::size_t>(std::size_t(std::max(done->actual_length, 0)),
                                                             t.buffer.size() - setupSize);
            take(t.buffer.data() + setupSize, actual);
        }
        result.bytes = taken;
        libusb_free_transfer(done);
        m_transfers.erase(it);
        return result;
    }

    bool abortEndpoint(uint8_t endpoint) override {
        for (auto& [id, t] : m_transfers)
            if (!t->completed && t->endpoint == endpoint)
                libusb_cancel_transfer(t->transfer);
        return true;
    }

private:
    libusb_context* m_context;
    libusb_device_handle* m_handle;
    std::string m_path;
    std::map<UsbTransferId, std::unique_ptr<Transfer>> m_transfers;
    std::vector<int> m_claimed;
    UsbTransferId m_nextId = 1;
};

} // namespace

struct LibusbBackend::Context {
    libusb_context* usb = nullptr;
    libusb_hotplug_callback_handle hotplug = 0;
    bool hotplugRegistered = false;
    std::atomic<int64_t> changes{0};
};

namespace {

int LIBUSB_CALL deviceChanged(libusb_context*, libusb_device*, libusb_hotplug_event, void* data) {
    static_cast<LibusbBackend::Context*>(data)->changes.fetch_add(1);
    return 0; // stay registered
}

} // namespace

LibusbBackend::LibusbBackend() : m_context(std::make_unique<Context>()) {
    if (::access(USB_DEVICE_NODES, R_OK | X_OK) != 0) {
        logMessage(LOG_INFO,
                   "VendorUsb: no USB access here (%s: %s), so no vendor-driver receiver is listed.",
                   USB_DEVICE_NODES, std::strerror(errno));
        return;
    }
    const int rc = libusb_init(&m_context->usb);
    if (rc < 0) {
        m_context->usb = nullptr;
        logMessage(LOG_INFO,
                   "VendorUsb: no USB access here (libusb: %s), so no vendor-driver receiver is listed.",
                   libusb_error_name(rc));
        return;
    }
    if (libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG) &&
        libusb_hotplug_register_callback(
            m_context->usb,
            libusb_hotplug_event(LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED | LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT),
            libusb_hotplug_flag(0), LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY,
            LIBUSB_HOTPLUG_MATCH_ANY, deviceChanged, m_context.get(), &m_context->hotplug) == LIBUSB_SUCCESS)
        m_context->hotplugRegistered = true;
}

LibusbBackend::~LibusbBackend() {
    if (!m_context->usb)
        return;
    if (m_context->hotplugRegistered)
        libusb_hotplug_deregister_callback(m_context->usb, m_context->hotplug);
    libusb_exit(m_context->usb);
}

bool LibusbBackend::available() const {
    return m_context->usb != nullptr;
}

bool LibusbBackend::hasHotplug() const {
    return m_context->hotplugRegistered;
}

int64_t LibusbBackend::changeCount() {
    if (!m_context->hotplugRegistered)
        return -1;
    // Arrivals and removals are reported through the event handling.
    timeval none{};
    libusb_handle_events_timeout_completed(m_context->usb, &none, nullptr);
    return m_context->changes.load();
}

std::vector<UsbDeviceEntry> LibusbBackend::list(const UsbIds& ids) {
    std::vector<std::pair<PortPath, UsbDeviceEntry>> found;
    if (!m_context->usb || ids.empty())
        return {};
    libusb_device** devices = nullptr;
    const ssize_t count = libusb_get_device_list(m_context->usb, &devices);
    if (count < 0) {
        logMessage(LOG_WARNING, "VendorUsb: the USB devices cannot be listed: %s.",
                   libusb_error_name(int(count)));
        return {};
    }
    for (ssize_t i = 0; i < count; ++i) {
        libusb_device_descriptor d{};
        if (libusb_get_device_descriptor(devices[i], &d) < 0 ||
            std::find(ids.begin(), ids.end(), std::make_pair(d.idVendor, d.idProduct)) == ids.end())
            continue;
        const PortPath where = portPath(devices[i]);
        UsbDeviceEntry entry;
        entry.path = pathText(where);
        entry.vendorId = d.idVendor;
        entry.productId = d.idProduct;
        entry.bus = where.bus;
        entry.address = where.address;
        found.emplace_back(where, entry);
    }
    libusb_free_device_list(devices, 1);
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<UsbDeviceEntry> entries;
    for (auto& f : found)
        entries.push_back(std::move(f.second));
    return entries;
}

std::unique_ptr<VendorUsbHandle> LibusbBackend::open(const UsbDeviceEntry& entry) {
    if (!m_context->usb)
        return nullptr;
    libusb_device** devices = nullptr;
    const ssize_t count = libusb_get_device_list(m_context->usb, &devices);
    if (count < 0)
        return nullptr;
    libusb_device_handle* handle = nullptr;
    int rc = LIBUSB_ERROR_NOT_FOUND;
    for (ssize_t i = 0; i < count; ++i) {
        libusb_device_descriptor d{};
        if (libusb_get_bus_number(devices[i]) != entry.bus ||
            libusb_get_device_address(devices[i]) != entry.address ||
            libusb_get_device_descriptor(devices[i], &d) < 0 || d.idVendor != entry.vendorId ||
            d.idProduct != entry.productId)
            continue;
        rc = libusb_open(devices[i], &handle);
        break;
    }
    libusb_free_device_list(devices, 1);
    if (rc == LIBUSB_ERROR_ACCESS) {
        logMessage(LOG_INFO,
                   "VendorUsb: no access to %s (%04x:%04x); a udev rule must give it to this user "
                   "(docs/raw-usb-receivers.md).",
                   entry.path.c_str(), entry.vendorId, entry.productId);
        return nullptr;
    }
    if (rc < 0 || !handle) {
        logMessage(LOG_WARNING, "VendorUsb: %s cannot be opened: %s.", entry.path.c_str(),
                   libusb_error_name(rc));
        return nullptr;
    }
    // A kernel driver bound to the interface is left alone: claiming then
    // fails, rather than taking a device that another driver serves.
    return std::make_unique<LibusbHandle>(m_context->usb, handle, entry.path);
}

LibusbBackend& systemLibusbBackend() {
    static LibusbBackend* const backend = new LibusbBackend();
    return *backend;
}

} // namespace Zuvion
