#pragma once
// The buffer between a device's reader thread and the acquisition thread:
// reports of one fixed payload length, oldest first. When it is full the
// oldest report goes, and is counted, so that the reader never blocks and
// the receiver sees a gap its interpolation can count.

#include "platform/HidDevice.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

namespace Zuvion {

class HidReportQueue {
public:
    // capacity: the number of reports kept before the oldest are dropped.
    HidReportQueue(std::size_t payloadLength, std::size_t capacity);

    // Reader side. A payload of another length is cut or padded with zeros to
    // the queue's length, as Windows pads every report to the longest one.
    void push(const uint8_t* payload, std::size_t length);
    // No report will follow; readers are woken.
    void markLost();

    // Acquisition side: see HidDevice::readReports.
    HidReadStatus take(std::vector<uint8_t>& payload, int timeoutMs, std::size_t maxBytes);

    bool isLost() const;
    uint64_t dropped() const;
    std::size_t size() const;
    std::size_t payloadLength() const { return m_payloadLength; }

private:
    const std::size_t m_payloadLength;
    const std::size_t m_capacity;
    mutable std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::deque<std::vector<uint8_t>> m_reports; // guarded by m_mutex
    uint64_t m_dropped = 0;                     // guarded by m_mutex
    bool m_lost = false;                        // guarded by m_mutex
};

} // namespace Zuvion
