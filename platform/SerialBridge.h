#pragma once
// The USB-to-serial bridge layer under the bridge receivers: listing the
// bridges that are plugged in, one open port with its line settings and a
// buffer of received chunks, and arrival and removal changes. The receiver
// logic above it is the same for the real backend and for the scripted
// stand-in that the tests drive.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Zuvion {

// One bridge that is plugged in.
struct SerialBridgeInfo {
    std::string serialNumber; // bytes as the device reports them; empty when it gives none
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    std::string description;
    std::string linkName; // the name the port is opened by (the tty node)
    // False when some of the bridge's texts could not be read; such a bridge
    // is never taken for a receiver.
    bool complete = true;
};

enum class SerialReadStatus {
    Chunks,  // one or more chunks were taken
    Timeout, // nothing arrived within the timeout; the port stays usable
    Lost,    // the port is gone and nothing is left to take
};

enum class SerialWriteStatus {
    Written,
    Lost,   // the port is gone
    Failed, // refused or not done within the write time-out; the port stays usable
};

// Chunks of received bytes, as one read hands them out: `bytes` holds them
// back to back and `lengths` the length of each, in arrival order.
struct SerialChunks {
    std::vector<uint8_t> bytes;
    std::vector<std::size_t> lengths;
    void clear() {
        bytes.clear();
        lengths.clear();
    }
};

// Flow-control settings of a bridge; all zero means none, the only setting
// the receivers use.
using SerialFlowControl = std::array<uint8_t, 6>;

// An open port. Called from one thread (the acquisition thread); the real
// backend fills its chunk buffer from a reader thread of its own.
class SerialBridgePort {
public:
    virtual ~SerialBridgePort() = default;

    // False when the port refuses the rate. baudRate() tells the rate the
    // port reports afterwards, which a bridge may have rounded.
    virtual bool setBaudRate(int baud) = 0;
    virtual int baudRate() const = 0; // 0 before a rate was set
    virtual bool setFlowControl(const SerialFlowControl& settings) = 0;
    // The write time-out bounds writeByte; negative values are refused.
    virtual bool setTimeouts(int readTimeoutMs, int writeTimeoutMs) = 0;
    // Throws away what was received and not taken, and what waits to be sent.
    virtual bool flush() = 0;

    // Waits up to timeoutMs for the first chunk, then appends to `chunks`
    // every chunk already received, at most maxChunks. Each chunk holds at
    // most the chunk size the port was opened with. Chunks received before
    // the port was lost are handed out before Lost.
    virtual SerialReadStatus read(SerialChunks& chunks, int timeoutMs, std::size_t maxChunks) = 0;
    virtual SerialWriteStatus writeByte(uint8_t byte) = 0;

    virtual bool isLost() const = 0;
    // Received bytes thrown away because the buffer was full.
    virtual uint64_t droppedBytes() const = 0;
};

// Tells whether bridges came or went since the last poll.
class SerialBridgeChangeMonitor {
public:
    virtual ~SerialBridgeChangeMonitor() = default;
    // Never blocks.
    virtual bool changed() = 0;
};

class SerialBridgeBackend {
public:
    virtual ~SerialBridgeBackend() = default;
    // Every USB-serial bridge that is plugged in, ordered by link name.
    virtual std::vector<SerialBridgeInfo> enumerate() = 0;
    // Opens the port of that link name with a buffer that keeps at least
    // chunkCount chunks of chunkSize bytes; null when it cannot be opened.
    virtual std::unique_ptr<SerialBridgePort> open(const std::string& linkName, std::size_t chunkSize,
                                                   std::size_t chunkCount) = 0;
    // Null when this system gives no change notifications.
    virtual std::unique_ptr<SerialBridgeChangeMonitor> monitorChanges() = 0;
};

} // namespace Zuvion
