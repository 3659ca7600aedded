#include "platform/SerialChunkQueue.h"

#include <algorithm>
#include <chrono>

namespace Zuvion {

SerialChunkQueue::SerialChunkQueue(std::size_t chunkSize, std::size_t capacityBytes)
    : m_chunkSize(std::max<std::size_t>(chunkSize, 1)), m_capacity(std::max(capacityBytes, m_chunkSize)) {}

void SerialChunkQueue::push(const uint8_t* bytes, std::size_t length) {
    if (length == 0)
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (std::size_t at = 0; at < length; at += m_chunkSize) {
            const std::size_t n = std::min(m_chunkSize, length - at);
            m_chunks.emplace_back(bytes + at, bytes + at + n);
            m_bytes += n;
        }
        while (m_bytes > m_capacity) {
            m_bytes -= m_chunks.front().size();
            m_dropped += m_chunks.front().size();
            m_chunks.pop_front();
        }
    }
    m_arrived.notify_all();
}

void SerialChunkQueue::markLost() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lost = true;
    }
    m_arrived.notify_all();
}

void SerialChunkQueue::clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_chunks.clear();
    m_bytes = 0;
}

SerialReadStatus SerialChunkQueue::take(SerialChunks& chunks, int timeoutMs, std::size_t maxChunks) {
    std::unique_lock<std::mutex> lock(m_mutex);
    const auto ready = [this] { return !m_chunks.empty() || m_lost; };
    if (!ready() && timeoutMs > 0)
        m_arrived.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
    if (m_chunks.empty())
        return m_lost ? SerialReadStatus::Lost : SerialReadStatus::Timeout;
    std::size_t taken = 0;
    while (!m_chunks.empty() && taken < maxChunks) {
        const std::vector<uint8_t>& chunk = m_chunks.front();
        chunks.bytes.insert(chunks.bytes.end(), chunk.begin(), chunk.end());
        chunks.lengths.push_back(chunk.size());
        m_bytes -= chunk.size();
        m_chunks.pop_front();
        ++taken;
    }
    return taken > 0 ? SerialReadStatus::Chunks : SerialReadStatus::Timeout;
}

bool SerialChunkQueue::isLost() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lost;
}

uint64_t SerialChunkQueue::dropped() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_dropped;
}

std::size_t SerialChunkQueue::bytesQueued() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bytes;
}

} // namespace Zuvion
