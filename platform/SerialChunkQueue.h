#pragma once
// The buffer between a port's reader thread and the acquisition thread:
// received bytes in chunks of at most a fixed size, oldest first. When it
// holds more bytes than its capacity the oldest chunks go, and their bytes
// are counted, so that the reader never blocks.

#include "platform/SerialBridge.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

namespace Zuvion {

class SerialChunkQueue {
public:
    // capacityBytes: the bytes kept before the oldest chunks are dropped.
    SerialChunkQueue(std::size_t chunkSize, std::size_t capacityBytes);

    // Reader side: bytes longer than a chunk are cut into chunks.
    void push(const uint8_t* bytes, std::size_t length);
    // No byte will follow; waiting readers are woken.
    void markLost();
    // Drops every chunk not taken yet (not counted as dropped).
    void clear();

    // Acquisition side: see SerialBridgePort::read.
    SerialReadStatus take(SerialChunks& chunks, int timeoutMs, std::size_t maxChunks);

    bool isLost() const;
    uint64_t dropped() const;
    std::size_t bytesQueued() const;
    std::size_t chunkSize() const { return m_chunkSize; }

private:
    const std::size_t m_chunkSize;
    const std::size_t m_capacity;
    mutable std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::deque<std::vector<uint8_t>> m_chunks; // guarded by m_mutex
    std::size_t m_bytes = 0;                   // guarded by m_mutex
    uint64_t m_dropped = 0;                    // guarded by m_mutex
    bool m_lost = false;                       // guarded by m_mutex
};

} // namespace Zuvion
