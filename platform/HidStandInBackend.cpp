#include "platform/HidStandInBackend.h"

#include "platform/StandInScript.h"

#include <algorithm>
#include <deque>
#include <map>
#include <mutex>

namespace Zuvion {

struct ScriptedReport {
    int64_t atMs = 0;
    std::vector<uint8_t> payload;
};

struct StandInDeviceState {
    HidStandInDevice device;
    std::deque<ScriptedReport> script; // by due time
    std::vector<std::vector<uint8_t>> featureWrites;
    int delivered = 0;
    int handles = 0;
    int failingGets = 0; // the next this many feature gets fail
    bool present = true;
    bool lost = false;
};

struct StandInMonitorState {
    std::vector<HidDeviceChange> changes;
};

struct HidStandInBackend::Core {
    StandInClock clock;
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<StandInDeviceState>> devices; // guarded by mutex
    std::vector<std::weak_ptr<StandInMonitorState>> monitors;           // guarded by mutex
    bool notifications = true;                                          // guarded by mutex
    int enumerations = 0;                                               // guarded by mutex
    std::map<std::string, int> openAttempts;                            // guarded by mutex

    void post(const HidDeviceChange& change) {
        for (const auto& monitor : monitors)
            if (auto live = monitor.lock())
                live->changes.push_back(change);
    }
    std::shared_ptr<StandInDeviceState> find(const std::string& path) const {
        const auto it = devices.find(path);
        return it == devices.end() ? nullptr : it->second;
    }
};

namespace {

std::vector<uint8_t> fitted(const std::vector<uint8_t>& bytes, int length) {
    std::vector<uint8_t> out(std::size_t(std::max(length, 0)), 0);
    std::copy_n(bytes.begin(), std::min(bytes.size(), out.size()), out.begin());
    return out;
}

class StandInDevice : public HidDevice {
public:
    StandInDevice(std::shared_ptr<HidStandInBackend::Core> core, std::shared_ptr<StandInDeviceState> state)
        : m_core(std::move(core)), m_state(std::move(state)) {
        ++m_state->handles;
    }
    ~StandInDevice() override {
        std::lock_guard<std::mutex> lock(m_core->mutex);
        --m_state->handles;
    }

    HidReadStatus readReports(std::vector<uint8_t>& payload, int timeoutMs, std::size_t maxBytes) override {
        std::lock_guard<std::mutex> lock(m_core->mutex);
        StandInDeviceState& state = *m_state;
        if (state.device.lostAtFirstRead)
            return HidReadStatus::Lost;
        if (!firstIsDue(state.script, m_core->clock.nowMs()) && state.lost)
            return HidReadStatus::Lost;
        if (!awaitFirstDue(state.script, m_core->clock, timeoutMs))
            return HidReadStatus::Timeout;
        const int64_t now = m_core->clock.nowMs();
        const auto due = [&] { return firstIsDue(state.script, now); };
        const std::size_t length = std::size_t(std::max(state.device.inputReportLength - 1, 0));
        std::size_t taken = 0;
        bool any = false;
        while (due() && taken + length <= maxBytes) {
            payload.insert(payload.end(), state.script.front().payload.begin(),
                           state.script.front().payload.end());
            state.script.pop_front();
            taken += length;
            any = true;
            ++state.delivered;
            if (state.device.lostAfterReports >= 0 && state.delivered >= state.device.lostAfterReports)
                loseDevice(state);
        }
        return any ? HidReadStatus::Reports : HidReadStatus::Timeout;
    }

    bool getFeatureReport(std::vector<uint8_t>& report) override {
        std::lock_guard<std::mutex> lock(m_core->mutex);
        if (m_state->failingGets > 0) {
            --m_state->failingGets;
            return false;
        }
        if (m_state->lost || m_state->device.failFeatureGets || report.empty())
            return false;
        const uint8_t id = report[0];
        report = fitted(m_state->device.feature, int(report.size()));
        report[0] = id;
        return true;
    }

    bool setFeatureReport(const std::vector<uint8_t>& report) override {
        std::lock_guard<std::mutex> lock(m_core->mutex);
        if (m_state->lost || report.empty())
            return false;
        m_state->featureWrites.push_back(report);
        if (m_state->device.failFeatureSets)
            return false;
        m_state->device.feature = report;
        return true;
    }

    int inputReportLength() const override { return m_state->device.inputReportLength; }
    int featureReportLength() const override { return m_state->device.featureReportLength; }

    std::wstring serialNumber() override {
        std::lock_guard<std::mutex> lock(m_core->mutex);
        return m_state->lost ? std::wstring() : m_state->device.info.serialNumber;
    }

    bool isLost() const override {
        std::lock_guard<std::mutex> lock(m_core->mutex);
        return m_state->lost && m_state->script.empty();
    }
    uint64_t droppedReports() const override { return 0; }

    static void loseDevice(StandInDeviceState& state) {
        state.lost = true;
        state.script.clear();
    }

private:
    std::shared_ptr<HidStandInBackend::Core> m_core;
    std::shared_ptr<StandInDeviceState> m_state;
};

class StandInMonitor : public HidChangeMonitor {
public:
    StandInMonitor(std::shared_ptr<HidStandInBackend::Core> core, std::shared_ptr<StandInMonitorState> state)
        : m_core(std::move(core)), m_state(std::move(state)) {}

    std::vector<HidDeviceChange> poll() override {
        std::lock_guard<std::mutex> lock(m_core->mutex);
        std::vector<HidDeviceChange> changes;
        changes.swap(m_state->changes);
        return changes;
    }

private:
    std::shared_ptr<HidStandInBackend::Core> m_core;
    std::shared_ptr<StandInMonitorState> m_state;
};

} // namespace

HidStandInBackend::HidStandInBackend(std::function<int64_t()> nowMs, std::function<void(int64_t)> advanceMs)
    : m_core(std::make_shared<Core>()) {
    m_core->clock = {std::move(nowMs), std::move(advanceMs)};
}

HidStandInBackend::~HidStandInBackend() = default;

std::vector<HidDeviceInfo> HidStandInBackend::enumerate() {
    std::lock_guard<std::mutex> lock(m_core->mutex);
    ++m_core->enumerations;
    std::vector<HidDeviceInfo> found;
    for (const auto& entry : m_core->devices)
        found.push_back(entry.second->device.info);
    return found;
}

std::unique_ptr<HidDevice> HidStandInBackend::open(const std::string& path) {
    std::lock_guard<std::mutex> lock(m_core->mutex);
    ++m_core->openAttempts[path];
    const auto state = m_core->find(path);
    if (!state || state->device.failOpen)
        return nullptr;
    return std::make_unique<StandInDevice>(m_core, state);
}

std::unique_ptr<HidChangeMonitor> HidStandInBackend::monitorChanges() {
    std::lock_guard<std::mutex> lock(m_core->mutex);
    if (!m_core->notifications)
        return nullptr;
    auto state = std::make_shared<StandInMonitorState>();
    m_core->monitors.push_back(state);
    return std::make_unique<StandInMonitor>(m_core, state);
}

void HidStandInBackend::plug(const HidStandInDevice& device) {
    std::lock_guard<std::mutex> lock(m_core->mutex);
    auto state = std::make_shared<StandInDeviceState>();
    state->device = device;
    state->device.feature = fitted(device.feature, device.featureReportLength);
    m_core->devices[device.info.path] = state;
    m_core->post({HidDeviceChange::Arrival, device.info.path});
}

void HidStandInBackend::unplug(const std::string& path) {
    std::lock_guard<std::mutex> lock(m_core->mutex);
    const auto state = m_core->find(path);
    if (!state)
        return;
    // Reports already due stay readable, as the reader had queued them.
    dropNotDue(state->script, m_core->clock.nowMs());
    state->present = false;
    state->lost = true;
    m_core->devices.erase(path);
    m_core->post({HidDeviceChange::Removal, path});
}

void HidStandInBackend::announce(const HidDeviceChange& change) {
    std::lock_guard<std::mutex> lock(m_core->mutex);
    m_core->post(change);
}

void HidStandInBackend::setNotifications(bool available) {
    std::lock_guard<std::mutex> lock(m_core->mutex);
    m_core->notifications = available;
}

void HidStandInBackend::scriptReport(const std::string& path, int64_t atMs,
                                     const std::vector<uint8_t>& payload) {
    std::lock_guard<std::mutex> lock(m_core->mutex);
    const auto state = m_core->find(path);
    if (!state)
        return;
    insertByDueTime(state->script,
                    ScriptedReport{atMs, fitted(payload, state->device.inputReportLength - 1)});
}

void HidStandInBackend::setFeature(const std::string& path, const std::vector<uint8_t>& report) {
    std::lock_guard<std::mutex> lock(m_core->mutex);
    if (const auto state = m_core->find(path))
        state->device.feature = fitted(report, state->device.featureReportLength);
}

void HidStandInBackend::setFailFeatureGets(const std::string& path, bool fail) {
    std::lock_guard<std::mutex> lock(m_core->mutex);
    if (const auto state = m_core->find(path))
        state->device.failFeatureGets = fail;
}

void HidStandInBackend::failNextFeatureGets(const std::string& path, int count) {
    std::lock_guard<std::mutex> lock(m_core->mutex);
    if (const auto state = m_core->find(path))
        state->failingGets = count;
}

std::vector<std::vector<uint8_t>> HidStandInBackend::featureWrites(const std::string& path) const {
    std::lock_guard<std::mutex> lock(m_core->mutex);
    const auto state = m_core->find(path);
    return state ? state->featureWrites : std::vector<std::vector<uint8_t>>();
}

int HidStandInBackend::enumerations() const {
    std::lock_guard<std::mutex> lock(m_core->mutex);
    return m_core->enumerations;
}

int HidStandInBackend::openAttempts(const std::string& path) const {
    std::lock_guard<std::mutex> lock(m_core->mutex);
    const auto found = m_core->openAttempts.find(path);
    return found == m_core->openAttempts.end() ? 0 : found->second;
}

int HidStandInBackend::openHandles(const std::string& path) const {
    std::lock_guard<std::mutex> lock(m_core->mutex);
    const auto state = m_core->find(path);
    return state ? state->handles : 0;
}

std::size_t HidStandInBackend::pendingReports(const std::string& path) const {
    std::lock_guard<std::mutex> lock(m_core->mutex);
    const auto state = m_core->find(path);
    return state ? state->script.size() : 0;
}

} // namespace Zuvion
