#include "platform/VendorUsbStandInBackend.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>

namespace Zuvion {

namespace {

constexpr uint8_t GET_DESCRIPTOR = 6;
constexpr uint8_t GET_INTERFACE = 10;

struct StandInTransfer {
    UsbTransferRequest request;
    bool back = false;
    UsbTransferResult result;
    std::vector<uint8_t> data;
};

UsbTransferResult goneResult() {
    UsbTransferResult gone;
    gone.systemStatus = ENODEV;
    return gone;
}

UsbTransferResult stalled() {
    UsbTransferResult stall;
    stall.usbStatus = USB_STATUS_STALL_PID;
    stall.systemStatus = EPIPE;
    return stall;
}

} // namespace

struct StandInUsbDeviceState {
    VendorUsbStandInDevice device;
    std::map<uint8_t, std::deque<UsbScriptedTransfer>> script; // by endpoint, by due time
    std::map<UsbTransferId, StandInTransfer> transfers;        // begun and not finished
    std::map<uint8_t, std::deque<UsbTransferId>> underWay;     // by endpoint, in the order begun
    std::set<int> claimed;
    std::vector<UsbControlSetup> controlRequests;
    std::size_t leftOut = 0;
    int delivered = 0;
    int handles = 0;
    bool gone = false;

    void leave() {
        gone = true;
        script.clear();
        for (auto& [endpoint, ids] : underWay)
            for (const UsbTransferId id : ids) {
                StandInTransfer& t = transfers[id];
                t.back = true;
                t.result = goneResult();
            }
        underWay.clear();
    }

    static void take(StandInTransfer& t, const uint8_t* bytes, std::size_t count) {
        t.data.assign(bytes, bytes + count);
        t.result.bytes = count;
    }

    // Hands the deliveries due by now to the transfers under way.
    void progress(int64_t now) {
        for (auto& [endpoint, ids] : underWay) {
            auto& deliveries = script[endpoint];
            while (!gone && !ids.empty() && !deliveries.empty() && deliveries.front().atMs <= now) {
                StandInTransfer& t = transfers[ids.front()];
                UsbScriptedTransfer& delivery = deliveries.front();
                const std::size_t count = std::min(delivery.bytes.size(), t.request.length);
                take(t, delivery.bytes.data(), count);
                t.result.usbStatus = delivery.usbStatus;
                t.result.systemStatus = delivery.usbStatus == USB_STATUS_SUCCESS ? 0 : EIO;
                t.back = true;
                ids.pop_front();
                delivery.bytes.erase(delivery.bytes.begin(), delivery.bytes.begin() + std::ptrdiff_t(count));
                if (delivery.bytes.empty() || delivery.usbStatus != USB_STATUS_SUCCESS)
                    deliveries.pop_front();
                ++delivered;
                if (device.goneAfterTransfers >= 0 && delivered >= device.goneAfterTransfers)
                    leave();
            }
            if (gone)
                return;
        }
    }

    // When the next delivery that a transfer under way would take is due.
    bool nextDue(int64_t& at) {
        bool any = false;
        for (auto& [endpoint, ids] : underWay) {
            const auto& deliveries = script[endpoint];
            if (ids.empty() || deliveries.empty())
                continue;
            at = any ? std::min(at, deliveries.front().atMs) : deliveries.front().atMs;
            any = true;
        }
        return any;
    }

    void abort(uint8_t endpoint) {
        if (device.ignoreAborts)
            return;
        auto& ids = underWay[endpoint];
        auto& deliveries = script[endpoint];
        bool first = true;
        for (const UsbTransferId id : ids) {
            StandInTransfer& t = transfers[id];
            t.back = true;
            t.result = UsbTransferResult{};
            if (first && !deliveries.empty() && deliveries.front().bytesIfAborted > 0) {
                UsbScriptedTransfer& delivery = deliveries.front();
                const std::size_t count =
                    std::min({delivery.bytesIfAborted, delivery.bytes.size(), t.request.length});
                take(t, delivery.bytes.data(), count);
                delivery.bytes.erase(delivery.bytes.begin(), delivery.bytes.begin() + std::ptrdiff_t(count));
                delivery.bytesIfAborted = 0;
                if (delivery.bytes.empty())
                    deliveries.pop_front();
            }
            first = false;
        }
        ids.clear();
    }

    UsbTransferResult answerControl(const UsbControlSetup& setup, uint8_t* data) {
        controlRequests.push_back(setup);
        if (gone)
            return goneResult();
        for (const auto& failing : device.failingRequests)
            if (failing.first == setup.request && failing.second == setup.value)
                return stalled();
        const std::vector<uint8_t>* answer = nullptr;
        std::vector<uint8_t> alternate;
        if (setup.request == GET_DESCRIPTOR && (setup.requestType & 0x80)) {
            const uint8_t index = uint8_t(setup.value & 0xFF);
            switch (setup.value >> 8) {
            case 1:
                answer = &device.deviceDescriptor;
                break;
            case 2:
                if (index < device.configurations.size())
                    answer = &device.configurations[index];
                break;
            case 3:
                if (device.strings.count(index))
                    answer = &device.strings[index];
                break;
            default:
                break;
            }
        } else if (setup.request == GET_INTERFACE && setup.requestType == 0x81 &&
                   device.alternateSetting >= 0) {
            alternate.push_back(uint8_t(device.alternateSetting));
            answer = &alternate;
        }
        if (!answer)
            return stalled();
        UsbTransferResult result;
        result.bytes = std::min<std::size_t>(answer->size(), setup.length);
        if (data && result.bytes)
            std::memcpy(data, answer->data(), result.bytes);
        return result;
    }
};

struct VendorUsbStandInBackend::Core {
    std::function<int64_t()> nowMs;
    std::function<void(int64_t)> advanceMs;
    mutable std::mutex mutex;
    std::map<std::string, std::shared_ptr<StandInUsbDeviceState>> devices; // present ones; guarded by mutex
    std::map<std::string, std::shared_ptr<StandInUsbDeviceState>>
        departed;                            // unplugged ones; guarded by mutex
    bool notifications = true;               // guarded by mutex
    int64_t changes = 0;                     // guarded by mutex
    int listings = 0;                        // guarded by mutex
    std::map<std::string, int> openAttempts; // guarded by mutex
    UsbTransferId nextId = 1;                // guarded by mutex

    std::shared_ptr<StandInUsbDeviceState> find(const std::string& path) const {
        const auto it = devices.find(path);
        return it == devices.end() ? nullptr : it->second;
    }
    // A present device, or else the last one unplugged from the path.
    std::shared_ptr<StandInUsbDeviceState> findAny(const std::string& path) const {
        if (auto present = find(path))
            return present;
        const auto it = departed.find(path);
        return it == departed.end() ? nullptr : it->second;
    }
};

namespace {

class StandInUsbHandle : public VendorUsbHandle {
public:
    StandInUsbHandle(std::shared_ptr<VendorUsbStandInBackend::Core> core,
                     std::shared_ptr<StandInUsbDeviceState> state)
        : m_core(std::move(core)), m_state(std::move(state)) {
        ++m_state->handles;
    }

    ~StandInUsbHandle() override {
        std::lock_guard<std::mutex> lock(m_core->mutex);
        for (const auto& [id, t] : m_state->transfers)
            if (!t.back)
                ++m_state->leftOut;
        m_state->transfers.clear();
        m_state->underWay.clear();
        m_state->claimed.clear();
        --m_state->handles;
    }

    UsbTransferResult controlTransfer(const UsbControlSetup& setup, uint8_t* data, int) override {
        std::lock_guard<std::mutex> lock(m_core->mutex);
        return m_state->answerControl(setup, data);
    }

    bool claimInterface(int number) override {
        std::lock_guard<std::mutex> lock(m_core->mutex);
        if (m_state->gone || m_state->device.failClaim)
            return false;
        m_state->claimed.insert(number);
        return true;
    }

    UsbTransferId beginTransfer(const UsbTransferRequest& request, UsbTransferResult* refused) override {
        std::lock_guard<std::mutex> lock(m_core->mutex);
        if (m_state->gone) {
            if (refused)
                *refused = goneResult();
            return NO_USB_TRANSFER;
        }
        const UsbTransferId id = m_core->nextId++;
        StandInTransfer& t = m_state->transfers[id];
        t.request = request;
        t.request.out = nullptr;
        if (request.type == UsbTransferType::Control) {
            // Control transfers are answered at once.
            t.data.resize(request.length);
            if (request.out && request.length)
                std::memcpy(t.data.data(), request.out, request.length);
            UsbControlSetup setup = request.setup;
            setup.length = uint16_t(std::min<std::size_t>(request.length, 0xFFFF));
            t.result = m_state->answerControl(setup, t.data.data());
            t.data.resize(t.result.bytes);
            t.back = true;
        } else if (m_state->device.lostAtFirstRead) {
            t.result = goneResult();
            t.back = true;
        } else {
            m_state->underWay[request.endpoint].push_back(id);
            m_state->progress(m_core->nowMs());
        }
        return id;
    }

    bool waitTransfer(UsbTransferId id, int timeoutMs) override {
        std::lock_guard<std::mutex> lock(m_core->mutex);
        StandInUsbDeviceState& state = *m_state;
        int64_t now = m_core->nowMs();
        const int64_t deadline = now + std::max(timeoutMs, 0);
        for (;;) {
            state.progress(now);
            const auto it = state.transfers.find(id);
            if (it == state.transfers.end() || it->second.back)
                return true;
            int64_t due = 0;
            if (!state.nextDue(due) || due > deadline) {
                m_core->advanceMs(deadline - now);
                return false;
            }
            if (due > now) {
                m_core->advanceMs(due - now);
                now = due;
            }
        }
    }

    UsbTransferResult finishTransfer(UsbTransferId id, uint8_t* buffer, std::size_t capacity,
                                     std::vector<UsbIsoPacketResult>* packets) override {
        std::lock_guard<std::mutex> lock(m_core->mutex);
        m_state->progress(m_core->nowMs());
        const auto it = m_state->transfers.find(id);
        if (it == m_state->transfers.end()) {
            UsbTransferResult unknown;
            unknown.usbStatus = USB_STATUS_DEV_NOT_RESPONDING;
            unknown.systemStatus = EINVAL;
            return unknown;
        }
        StandInTransfer& t = it->second;
        if (!t.back) {
            UsbTransferResult pending;
            pending.finished = false;
            pending.systemStatus = EINPROGRESS;
            return pending;
        }
        UsbTransferResult result = t.result;
        result.bytes = std::min(t.data.size(), capacity);
        if (buffer && result.bytes)
            std::memcpy(buffer, t.data.data(), result.bytes);
        if (packets) {
            packets->clear();
            if (t.request.type == UsbTransferType::Isochronous && t.request.isoPackets > 0) {
                const std::size_t each = t.request.length / std::size_t(t.request.isoPackets);
                std::size_t left = t.data.size();
                for (int p = 0; p < t.request.isoPackets; ++p) {
                    const std::size_t length = std::min(left, each);
                    packets->push_back({uint32_t(length), t.result.usbStatus});
                    left -= length;
                }
            }
        }
        m_state->transfers.erase(it);
        return result;
    }

    bool abortEndpoint(uint8_t endpoint) override {
        std::lock_guard<std::mutex> lock(m_core->mutex);
        m_state->progress(m_core->nowMs());
        m_state->abort(endpoint);
        return true;
    }

private:
    std::shared_ptr<VendorUsbStandInBackend::Core> m_core;
    std::shared_ptr<StandInUsbDeviceState> m_state;
};

} // namespace

VendorUsbStandInBackend::VendorUsbStandInBackend(std::function<int64_t()> nowMs,
                                                 std::function<void(int64_t)> advanceMs)
    : m_core(std::make_shared<Core>()) {
    m_core->nowMs = std::move(nowMs);
    m_core->advanceMs = std::move(advanceMs);
}

VendorUsbStandInBackend::~VendorUsbStandInBackend() = default;

std::vector<UsbDeviceEntry> VendorUsbStandInBackend::list(const UsbIds& ids) {
    std::lock_guard<std::mutex> lock(m_core->mutex);
    ++m_core->listings;
    std::vector<UsbDeviceEntry> found;
    for (const auto& [path, state] : m_core->devices) {
        const UsbDeviceEntry& entry = state->device.entry;
        if (std::find(ids.begin(), ids.end(), std::make_pair(entry.vendorId, entry.productId)) != ids.end())
            found.push_back(entry); // the map keeps them in path order
    }
    return found;
}

std::unique_ptr<VendorUsbHandle> VendorUsbStandInBackend::open(const UsbDeviceEntry& entry) {
    std::lock_guard<std::mutex> lock(m_core->mutex);
    ++m_core->openAttempts[entry.path];
    const auto state = m_core->find(entry.path);
    if (!state || state->device.failOpen)
        return nullptr;
    return std::make_unique<StandInUsbHandle>(m_core, state);
}

int64_t VendorUsbStandInBackend::changeCount() {
    std::lock_guard<std::mutex> lock(m_core->mutex);
    return m_core->notifications ? m_core->changes : -1;
}

void VendorUsbStandInBackend::plug(const VendorUsbStandInDevice& device) {
    std::lock_guard<std::mutex> lock(m_core->mutex);
    if (const auto old = m_core->find(device.entry.path))
        old->leave();
    auto state = std::make_shared<StandInUsbDeviceState>();
    state->device = device;
    m_core->devices[device.entry.path] = state;
    m_core->departed.erase(device.entry.path);
    ++m_core->changes;
}

void VendorUsbStandInBackend::unplug(const std::string& path) {
    std::lock_guard<std::mutex> lock(m_core->mutex);
    const auto state = m_core->find(path);
    if (!state)
        return;
    state->progress(m_core->nowMs());
    state->leave();
    m_core->departed[path] = state;
    m_core->devices.erase(path);
    ++m_core->changes;
}

void VendorUsbStandInBackend::setNotifications(bool available) {
    std::lock_guard<std::mutex> lock(m_core->mutex);
    m_core->notifications = available;
}

void VendorUsbStandInBackend::script(const std::string& path, uint8_t endpoint,
                                     const UsbScriptedTransfer& delivery) {
    std::lock_guard<std::mutex> lock(m_core->mutex);
    const auto state = m_core->find(path);
    if (!state)
        return;
    auto& deliveries = state->script[endpoint];
    deliveries.insert(std::upper_bound(deliveries.begin(), deliveries.end(), delivery.atMs,
                                       [](int64_t at, const UsbScriptedTransfer& d) { return at < d.atMs; }),
                      delivery);
}

int VendorUsbStandInBackend::listings() const {
    std::lock_guard<std::mutex> lock(m_core->mutex);
    return m_core->listings;
}

int VendorUsbStandInBackend::openAttempts(const std::string& path) const {
    std::lock_guard<std::mutex> lock(m_core->mutex);
    const auto found = m_core->openAttempts.find(path);
    return found == m_core->openAttempts.end() ? 0 : found->second;
}

int VendorUsbStandInBackend::openHandles(const std::string& path) const {
    std::lock_guard<std::mutex> lock(m_core->mutex);
    const auto state = m_core->findAny(path);
    return state ? state->handles : 0;
}

std::vector<int> VendorUsbStandInBackend::claimedInterfaces(const std::string& path) const {
    std::lock_guard<std::mutex> lock(m_core->mutex);
    const auto state = m_core->findAny(path);
    return state ? std::vector<int>(state->claimed.begin(), state->claimed.end()) : std::vector<int>();
}

std::size_t VendorUsbStandInBackend::transfersUnderWay(const std::string& path) const {
    std::lock_guard<std::mutex> lock(m_core->mutex);
    const auto state = m_core->findAny(path);
    std::size_t count = 0;
    if (state)
        for (const auto& [id, t] : state->transfers)
            count += t.back ? 0 : 1;
    return count;
}

std::size_t VendorUsbStandInBackend::transfersLeftOut(const std::string& path) const {
    std::lock_guard<std::mutex> lock(m_core->mutex);
    const auto state = m_core->findAny(path);
    return state ? state->leftOut : 0;
}

std::vector<UsbControlSetup> VendorUsbStandInBackend::controlRequests(const std::string& path) const {
    std::lock_guard<std::mutex> lock(m_core->mutex);
    const auto state = m_core->findAny(path);
    return state ? state->controlRequests : std::vector<UsbControlSetup>();
}

std::size_t VendorUsbStandInBackend::deliveriesLeft(const std::string& path, uint8_t endpoint) const {
    std::lock_guard<std::mutex> lock(m_core->mutex);
    const auto state = m_core->findAny(path);
    if (!state || !state->script.count(endpoint))
        return 0;
    return state->script.at(endpoint).size();
}

} // namespace Zuvion
