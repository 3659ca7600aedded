#include "platform/HidReportQueue.h"

#include <algorithm>
#include <chrono>

namespace Zuvion {

HidReportQueue::HidReportQueue(std::size_t payloadLength, std::size_t capacity)
    : m_payloadLength(payloadLength), m_capacity(std::max<std::size_t>(capacity, 1)) {}

void HidReportQueue::push(const uint8_t* payload, std::size_t length) {
    std::vector<uint8_t> report(m_payloadLength, 0);
    std::copy_n(payload, std::min(length, m_payloadLength), report.begin());
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_reports.size() >= m_capacity) {
            m_reports.pop_front();
            ++m_dropped;
        }
        m_reports.push_back(std::move(report));
    }
    m_arrived.notify_all();
}

void HidReportQueue::markLost() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lost = true;
    }
    m_arrived.notify_all();
}

HidReadStatus HidReportQueue::take(std::vector<uint8_t>& payload, int timeoutMs, std::size_t maxBytes) {
    std::unique_lock<std::mutex> lock(m_mutex);
    const auto ready = [this] { return !m_reports.empty() || m_lost; };
    if (!ready() && timeoutMs > 0)
        m_arrived.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
    if (m_reports.empty())
        return m_lost ? HidReadStatus::Lost : HidReadStatus::Timeout;
    std::size_t taken = 0;
    while (!m_reports.empty() && taken + m_payloadLength <= maxBytes) {
        const std::vector<uint8_t>& report = m_reports.front();
        payload.insert(payload.end(), report.begin(), report.end());
        taken += m_payloadLength;
        m_reports.pop_front();
    }
    return taken > 0 ? HidReadStatus::Reports : HidReadStatus::Timeout;
}

bool HidReportQueue::isLost() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lost;
}

uint64_t HidReportQueue::dropped() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_dropped;
}

std::size_t HidReportQueue::size() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_reports.size();
}

} // namespace Zuvion
