#include "platform/SerialBridgeStandInBackend.h"

#include "platform/StandInScript.h"

#include <algorithm>
#include <deque>
#include <map>
#include <mutex>

namespace Zuvion {

namespace {

struct ScriptedChunk {
    int64_t atMs = 0;
    std::vector<uint8_t> bytes;
};

struct BridgeState {
    SerialBridgeStandInDevice device;
    std::deque<ScriptedChunk> script; // by due time
    std::vector<uint8_t> writes;
    std::vector<int> baudRates;
    int flushes = 0;
    int64_t delivered = 0;
    int ports = 0;
    bool lost = false;

    void lose() {
        lost = true;
        script.clear();
    }
};

struct MonitorState {
    bool changed = false;
};

} // namespace

struct SerialBridgeStandInBackend::Core {
    StandInClock clock;
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<BridgeState>> bridges; // guarded by mutex
    std::vector<std::weak_ptr<MonitorState>> monitors;           // guarded by mutex
    bool notifications = true;                                   // guarded by mutex
    int enumerations = 0;                                        // guarded by mutex
    std::map<std::string, int> openAttempts;                     // guarded by mutex

    void announce() {
        for (const auto& monitor : monitors)
            if (auto live = monitor.lock())
                live->changed = true;
    }
    std::shared_ptr<BridgeState> find(const std::string& linkName) const {
        const auto it = bridges.find(linkName);
        return it == bridges.end() ? nullptr : it->second;
    }
};

namespace {

class StandInPort : public SerialBridgePort {
public:
    StandInPort(std::shared_ptr<SerialBridgeStandInBackend::Core> core, std::shared_ptr<BridgeState> state,
                std::size_t chunkSize)
        : m_core(std::move(core)), m_state(std::move(state)),
          m_chunkSize(std::max<std::size_t>(chunkSize, 1)) {
        ++m_state->ports;
    }
    ~StandInPort() override {
        std::lock_guard<std::mutex> lock(m_core->mutex);
        --m_state->ports;
    }

    bool setBaudRate(int baud) override {
        std::lock_guard<std::mutex> lock(m_core->mutex);
        if (m_state->lost || m_state->device.failBaudRate)
            return false;
        m_state->baudRates.push_back(baud);
        m_baud = baud;
        return true;
    }
    int baudRate() const override { return m_baud; }

    bool setFlowControl(const SerialFlowControl&) override {
        std::lock_guard<std::mutex> lock(m_core->mutex);
        return !m_state->lost && !m_state->device.failFlowControl;
    }

    bool setTimeouts(int readTimeoutMs, int writeTimeoutMs) override {
        std::lock_guard<std::mutex> lock(m_core->mutex);
        return !m_state->lost && !m_state->device.failTimeouts && readTimeoutMs >= 0 && writeTimeoutMs >= 0;
    }

    bool flush() override {
        std::lock_guard<std::mutex> lock(m_core->mutex);
        if (m_state->lost || m_state->device.failFlush)
            return false;
        ++m_state->flushes;
        // What was due before the flush is thrown away.
        auto& script = m_state->script;
        while (firstIsDue(script, m_core->clock.nowMs()))
            script.pop_front();
        return true;
    }

    SerialReadStatus read(SerialChunks& chunks, int timeoutMs, std::size_t maxChunks) override {
        std::lock_guard<std::mutex> lock(m_core->mutex);
        BridgeState& state = *m_state;
        if (state.device.lostAtFirstRead)
            return SerialReadStatus::Lost;
        if (!firstIsDue(state.script, m_core->clock.nowMs()) && state.lost)
            return SerialReadStatus::Lost;
        if (!awaitFirstDue(state.script, m_core->clock, timeoutMs))
            return SerialReadStatus::Timeout;
        const int64_t now = m_core->clock.nowMs();
        const auto due = [&] { return firstIsDue(state.script, now); };
        std::size_t taken = 0;
        while (due() && taken < maxChunks) {
            std::vector<uint8_t>& bytes = state.script.front().bytes;
            std::size_t n = std::min(bytes.size(), m_chunkSize);
            if (state.device.lostAfterBytes >= 0)
                n = std::size_t(std::min<int64_t>(int64_t(n), state.device.lostAfterBytes - state.delivered));
            chunks.bytes.insert(chunks.bytes.end(), bytes.begin(), bytes.begin() + std::ptrdiff_t(n));
            chunks.lengths.push_back(n);
            ++taken;
            state.delivered += int64_t(n);
            bytes.erase(bytes.begin(), bytes.begin() + std::ptrdiff_t(n));
            if (bytes.empty())
                state.script.pop_front();
            if (state.device.lostAfterBytes >= 0 && state.delivered >= state.device.lostAfterBytes) {
                state.lose();
                break;
            }
        }
        return taken > 0 ? SerialReadStatus::Chunks : SerialReadStatus::Timeout;
    }

    SerialWriteStatus writeByte(uint8_t byte) override {
        std::lock_guard<std::mutex> lock(m_core->mutex);
        if (m_state->lost)
            return SerialWriteStatus::Lost;
        const SerialWriteStatus status = m_state->device.writeStatus;
        if (status == SerialWriteStatus::Written)
            m_state->writes.push_back(byte);
        else if (status == SerialWriteStatus::Lost)
            m_state->lose();
        return status;
    }

    bool isLost() const override {
        std::lock_guard<std::mutex> lock(m_core->mutex);
        return m_state->lost && m_state->script.empty();
    }
    uint64_t droppedBytes() const override { return 0; }

private:
    std::shared_ptr<SerialBridgeStandInBackend::Core> m_core;
    std::shared_ptr<BridgeState> m_state;
    const std::size_t m_chunkSize;
    int m_baud = 0;
};

class StandInMonitor : public SerialBridgeChangeMonitor {
public:
    StandInMonitor(std::shared_ptr<SerialBridgeStandInBackend::Core> core,
                   std::shared_ptr<MonitorState> state)
        : m_core(std::move(core)), m_state(std::move(state)) {}

    bool changed() override {
        std::lock_guard<std::mutex> lock(m_core->mutex);
        const bool changed = m_state->changed;
        m_state->changed = false;
        return changed;
    }

private:
    std::shared_ptr<SerialBridgeStandInBackend::Core> m_core;
    std::shared_ptr<MonitorState> m_state;
};

} // namespace

SerialBridgeStandInBackend::SerialBridgeStandInBackend(std::function<int64_t()> nowMs,
                                                       std::function<void(int64_t)> advanceMs)
    : m_core(std::make_shared<Core>()) {
    m_core->clock = {std::move(nowMs), std::move(advanceMs)};
}

SerialBridgeStandInBackend::~SerialBridgeStandInBackend() = default;

std::vector<SerialBridgeInfo> SerialBridgeStandInBackend::enumerate() {
    std::lock_guard<std::mutex> lock(m_core->mutex);
    ++m_core->enumerations;
    std::vector<SerialBridgeInfo> found;
    for (const auto& entry : m_core->bridges)
        found.push_back(entry.second->device.info);
    return found;
}

std::unique_ptr<SerialBridgePort> SerialBridgeStandInBackend::open(const std::string& linkName,
                                                                   std::size_t chunkSize, std::size_t) {
    std::lock_guard<std::mutex> lock(m_core->mutex);
    ++m_core->openAttempts[linkName];
    const auto state = m_core->find(linkName);
    if (!state || state->device.failOpen)
        return nullptr;
    return std::make_unique<StandInPort>(m_core, state, chunkSize);
}

std::unique_ptr<SerialBridgeChangeMonitor> SerialBridgeStandInBackend::monitorChanges() {
    std::lock_guard<std::mutex> lock(m_core->mutex);
    if (!m_core->notifications)
        return nullptr;
    auto state = std::make_shared<MonitorState>();
    m_core->monitors.push_back(state);
    return std::make_unique<StandInMonitor>(m_core, state);
}

void SerialBridgeStandInBackend::plug(const SerialBridgeStandInDevice& device) {
    std::lock_guard<std::mutex> lock(m_core->mutex);
    auto state = std::make_shared<BridgeState>();
    state->device = device;
    m_core->bridges[device.info.linkName] = state;
    m_core->announce();
}

void SerialBridgeStandInBackend::unplug(const std::string& linkName) {
    std::lock_guard<std::mutex> lock(m_core->mutex);
    const auto state = m_core->find(linkName);
    if (!state)
        return;
    // Chunks already due stay readable, as the reader had queued them.
    dropNotDue(state->script, m_core->clock.nowMs());
    state->lost = true;
    m_core->bridges.erase(linkName);
    m_core->announce();
}

void SerialBridgeStandInBackend::setNotifications(bool available) {
    std::lock_guard<std::mutex> lock(m_core->mutex);
    m_core->notifications = available;
}

void SerialBridgeStandInBackend::setDevice(const SerialBridgeStandInDevice& device) {
    std::lock_guard<std::mutex> lock(m_core->mutex);
    if (const auto state = m_core->find(device.info.linkName))
        state->device = device;
}

void SerialBridgeStandInBackend::scriptChunk(const std::string& linkName, int64_t atMs,
                                             const std::vector<uint8_t>& bytes) {
    std::lock_guard<std::mutex> lock(m_core->mutex);
    const auto state = m_core->find(linkName);
    if (!state || bytes.empty())
        return;
    insertByDueTime(state->script, ScriptedChunk{atMs, bytes});
}

namespace {

// A field of a plugged-in bridge's state, or the field's empty value.
template <typename Get>
auto inspect(SerialBridgeStandInBackend::Core& core, const std::string& linkName, Get get) {
    std::lock_guard<std::mutex> lock(core.mutex);
    const auto state = core.find(linkName);
    return state ? get(*state) : decltype(get(*state))();
}

} // namespace

std::vector<uint8_t> SerialBridgeStandInBackend::writes(const std::string& linkName) const {
    return inspect(*m_core, linkName, [](const BridgeState& s) { return s.writes; });
}

std::vector<int> SerialBridgeStandInBackend::baudRates(const std::string& linkName) const {
    return inspect(*m_core, linkName, [](const BridgeState& s) { return s.baudRates; });
}

int SerialBridgeStandInBackend::flushes(const std::string& linkName) const {
    return inspect(*m_core, linkName, [](const BridgeState& s) { return s.flushes; });
}

int SerialBridgeStandInBackend::enumerations() const {
    std::lock_guard<std::mutex> lock(m_core->mutex);
    return m_core->enumerations;
}

int SerialBridgeStandInBackend::openAttempts(const std::string& linkName) const {
    std::lock_guard<std::mutex> lock(m_core->mutex);
    const auto found = m_core->openAttempts.find(linkName);
    return found == m_core->openAttempts.end() ? 0 : found->second;
}

int SerialBridgeStandInBackend::openPorts(const std::string& linkName) const {
    return inspect(*m_core, linkName, [](const BridgeState& s) { return s.ports; });
}

std::size_t SerialBridgeStandInBackend::pendingChunks(const std::string& linkName) const {
    return inspect(*m_core, linkName, [](const BridgeState& s) { return s.script.size(); });
}

} // namespace Zuvion
