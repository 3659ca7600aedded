#include "platform/HidrawBackend.h"

#include "foundation/Log.h"
#include "foundation/ZuvThread.h"
#include "platform/HidReportDescriptor.h"
#include "platform/HidReportQueue.h"
#include "platform/UdevMonitor.h"

#include <hidapi.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <mutex>
#include <regex>
#include <stdexcept>

namespace Zuvion {

namespace {

// hidapi keeps process-wide state that must be set up once, before any
// other call; it is never torn down, as devices may still be open at exit.
bool hidapiReady() {
    static const bool ready = hid_init() == 0;
    return ready;
}

// Report descriptors are read from sysfs, since this hidapi version does not
// hand them out. Only real hidraw node names are turned into sysfs paths.
bool readReportDescriptor(const std::string& devicePath, std::vector<uint8_t>& descriptor) {
    static const std::regex nodeName("/dev/(hidraw[0-9]{1,6})");
    std::smatch match;
    if (!std::regex_match(devicePath, match, nodeName))
        return false;
    std::ifstream in("/sys/class/hidraw/" + match[1].str() + "/device/report_descriptor", std::ios::binary);
    if (!in)
        return false;
    descriptor.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !descriptor.empty();
}

std::wstring wideText(const wchar_t* text) {
    return text ? std::wstring(text) : std::wstring();
}

class HidrawDevice;

// Moves input reports from the device into the queue until the device fails
// or the owner stops it.
class HidrawReader : public ZuvThread {
public:
    explicit HidrawReader(HidrawDevice& device) : ZuvThread("HIDR", false, false), m_device(device) {}
    ~HidrawReader() override {
        stop();
        wait();
    }
    void stop() { m_stop = true; }

protected:
    void run() override;

private:
    HidrawDevice& m_device;
    std::atomic<bool> m_stop{false};
};

class HidrawDevice : public HidDevice {
public:
    HidrawDevice(hid_device* handle, const HidReportLengths& lengths)
        : m_handle(handle), m_lengths(lengths),
          m_queue(lengths.input > 0 ? std::size_t(lengths.input - 1) : 0, HidrawBackend::REPORT_BUFFER),
          m_reader(*this) {
        m_reader.start();
    }

    ~HidrawDevice() override {
        m_reader.stop();
        m_reader.wait();
        hid_close(m_handle);
    }

    HidReadStatus readReports(std::vector<uint8_t>& payload, int timeoutMs, std::size_t maxBytes) override {
        return m_queue.take(payload, timeoutMs, maxBytes);
    }

    bool getFeatureReport(std::vector<uint8_t>& report) override {
        if (report.empty())
            return false;
        DeviceCall call(*this);
        return hid_get_feature_report(m_handle, report.data(), report.size()) >= 0;
    }

    bool setFeatureReport(const std::vector<uint8_t>& report) override {
        if (report.empty())
            return false;
        DeviceCall call(*this);
        return hid_send_feature_report(m_handle, report.data(), report.size()) >= 0;
    }

    int inputReportLength() const override { return m_lengths.input; }
    int featureReportLength() const override { return m_lengths.feature; }

    std::wstring serialNumber() override {
        wchar_t text[64] = {};
        DeviceCall call(*this);
        if (hid_get_serial_number_string(m_handle, text, 64) != 0)
            return std::wstring();
        text[63] = L'\0';
        return text;
    }

    bool isLost() const override { return m_queue.isLost(); }
    uint64_t droppedReports() const override { return m_queue.dropped(); }

    // The reader's side: one bounded wait for a report, under the device lock.
    // Answers false when the device failed.
    bool readOnce() {
        uint8_t buffer[HID_MAX_REPORT_LENGTH];
        int count = 0;
        {
            // Give way to a waiting feature call, so that it waits at most one
            // read timeout.
            std::unique_lock<std::mutex> waiting(m_waitMutex);
            m_callDone.wait(waiting, [this] { return m_waitingCalls == 0; });
        }
        {
            std::lock_guard<std::mutex> lock(m_callMutex);
            count = hid_read_timeout(m_handle, buffer, sizeof buffer, READ_TIMEOUT_MS);
        }
        if (count < 0) {
            m_queue.markLost();
            return false;
        }
        if (count > 0) {
            // hidraw passes the report id only for numbered reports.
            const int skip = m_lengths.numbered ? 1 : 0;
            if (count > skip)
                m_queue.push(buffer + skip, std::size_t(count - skip));
        }
        return true;
    }

private:
    static constexpr int READ_TIMEOUT_MS = 10;

    // hidapi keeps a per-device error text that every call rewrites, so calls
    // on one device never overlap.
    class DeviceCall {
    public:
        explicit DeviceCall(HidrawDevice& device) : m_device(device) {
            {
                std::lock_guard<std::mutex> lock(m_device.m_waitMutex);
                ++m_device.m_waitingCalls;
            }
            m_device.m_callMutex.lock();
        }
        ~DeviceCall() {
            m_device.m_callMutex.unlock();
            {
                std::lock_guard<std::mutex> lock(m_device.m_waitMutex);
                --m_device.m_waitingCalls;
            }
            m_device.m_callDone.notify_all();
        }

    private:
        HidrawDevice& m_device;
    };

    hid_device* m_handle;
    const HidReportLengths m_lengths;
    HidReportQueue m_queue;
    std::mutex m_callMutex; // held for every hidapi call on the handle
    std::mutex m_waitMutex;
    std::condition_variable m_callDone;
    int m_waitingCalls = 0; // guarded by m_waitMutex
    HidrawReader m_reader;  // last: stopped before the rest goes
};

void HidrawReader::run() {
    while (!m_stop && m_device.readOnce()) {
    }
}

class HidrawMonitor : public HidChangeMonitor {
public:
    explicit HidrawMonitor(std::unique_ptr<UdevMonitor> monitor) : m_monitor(std::move(monitor)) {}

    std::vector<HidDeviceChange> poll() override {
        std::vector<HidDeviceChange> changes;
        for (const UdevMonitor::Change& change : m_monitor->poll())
            changes.push_back(
                {change.added ? HidDeviceChange::Arrival : HidDeviceChange::Removal, change.node});
        return changes;
    }

private:
    std::unique_ptr<UdevMonitor> m_monitor;
};

} // namespace

HidrawBackend::HidrawBackend() {
    if (!hidapiReady())
        logMessage(LOG_ERROR, "HidrawBackend: the HID library could not be set up.");
}

std::vector<HidDeviceInfo> HidrawBackend::enumerate() {
    std::vector<HidDeviceInfo> found;
    if (!hidapiReady())
        return found;
    hid_device_info* list = hid_enumerate(0, 0);
    for (const hid_device_info* entry = list; entry; entry = entry->next) {
        HidDeviceInfo info;
        info.path = entry->path ? entry->path : "";
        info.vendorId = entry->vendor_id;
        info.productId = entry->product_id;
        info.usagePage = entry->usage_page;
        info.usage = entry->usage;
        info.serialNumber = wideText(entry->serial_number);
        found.push_back(std::move(info));
    }
    hid_free_enumeration(list);
    return found;
}

std::unique_ptr<HidDevice> HidrawBackend::open(const std::string& path) {
    if (!hidapiReady())
        return nullptr;
    std::vector<uint8_t> descriptor;
    if (!readReportDescriptor(path, descriptor)) {
        logMessage(LOG_DEBUG, "HidrawBackend: no report descriptor for %s.", path.c_str());
        return nullptr;
    }
    HidReportLengths lengths;
    try {
        lengths = parseReportDescriptor(descriptor.data(), descriptor.size());
    } catch (const std::exception& e) {
        logMessage(LOG_DEBUG, "HidrawBackend: %s: %s.", path.c_str(), e.what());
        return nullptr;
    }
    hid_device* handle = hid_open_path(path.c_str());
    if (!handle)
        return nullptr;
    try {
        return std::make_unique<HidrawDevice>(handle, lengths);
    } catch (...) {
        hid_close(handle);
        throw;
    }
}

std::unique_ptr<HidChangeMonitor> HidrawBackend::monitorChanges() {
    std::unique_ptr<UdevMonitor> monitor = UdevMonitor::watch("hidraw");
    return monitor ? std::make_unique<HidrawMonitor>(std::move(monitor)) : nullptr;
}

} // namespace Zuvion
