#pragma once
// A scripted USB-serial bridge backend for tests: bridges that come and go
// (other products among them), byte chunks due at set times of a test clock,
// ports lost after a number of bytes or at their first read, and calls that
// fail on cue. A read that would wait moves the test clock forward instead of
// sleeping, as the real wait would have taken that long.

#include "foundation/MillisecondClock.h"
#include "platform/SerialBridge.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace Zuvion {

struct SerialBridgeStandInDevice {
    SerialBridgeInfo info;
    bool failOpen = false;
    bool failBaudRate = false;
    bool failFlowControl = false;
    bool failTimeouts = false;
    bool failFlush = false;
    // What a write answers while the port stands; Lost also loses the port.
    SerialWriteStatus writeStatus = SerialWriteStatus::Written;
    int64_t lostAfterBytes = -1; // the port is lost once it delivered this many bytes; < 0 never
    // Every port is lost at its first read, while the bridge stays listed and
    // opens again: a receiver that drops off as soon as it is used.
    bool lostAtFirstRead = false;
};

class SerialBridgeStandInBackend : public SerialBridgeBackend {
public:
    // nowMs reads the test clock, advanceMs moves it forward.
    SerialBridgeStandInBackend(std::function<int64_t()> nowMs, std::function<void(int64_t)> advanceMs);
    explicit SerialBridgeStandInBackend(ManualClock& clock)
        : SerialBridgeStandInBackend([&clock] { return clock.nowMs(); },
                                     [&clock](int64_t ms) { clock.advanceMs(ms); }) {}
    ~SerialBridgeStandInBackend() override;

    // Listed in link-name order, as the real backend lists them.
    std::vector<SerialBridgeInfo> enumerate() override;
    std::unique_ptr<SerialBridgePort> open(const std::string& linkName, std::size_t chunkSize,
                                           std::size_t chunkCount) override;
    std::unique_ptr<SerialBridgeChangeMonitor> monitorChanges() override;

    // Adds a bridge (replacing one with the same link name) and announces it.
    void plug(const SerialBridgeStandInDevice& device);
    // Removes the bridge and announces it; open ports hand out the chunks
    // already due and then report the port lost.
    void unplug(const std::string& linkName);
    // Whether monitorChanges gives a monitor (true at first).
    void setNotifications(bool available);
    // Changes what the bridge's next calls do.
    void setDevice(const SerialBridgeStandInDevice& device);

    // Bytes due at atMs on the bridge; a port hands them out as one chunk, or
    // several when they exceed its chunk size.
    void scriptChunk(const std::string& linkName, int64_t atMs, const std::vector<uint8_t>& bytes);

    std::vector<uint8_t> writes(const std::string& linkName) const;
    std::vector<int> baudRates(const std::string& linkName) const; // every rate set, oldest first
    int flushes(const std::string& linkName) const;
    int enumerations() const;
    // Every open asked for the link name, whether it succeeded or not.
    int openAttempts(const std::string& linkName) const;
    int openPorts(const std::string& linkName) const;
    std::size_t pendingChunks(const std::string& linkName) const;

    struct Core;

private:
    std::shared_ptr<Core> m_core; // shared with the ports and monitors it gave out
};

} // namespace Zuvion
