#include "input/LogLimiter.h"

namespace Zuvion {

LogLimiter::LogLimiter(int linesPerInterval, int64_t intervalMs, MillisecondClock& clock)
    : m_linesPerInterval(linesPerInterval), m_intervalMs(intervalMs), m_clock(clock) {}

bool LogLimiter::allow() {
    std::lock_guard<std::mutex> lock(m_mutex);
    const int64_t now = m_clock.nowMs();
    if (!m_started || now - m_intervalStart >= m_intervalMs) {
        m_started = true;
        m_intervalStart = now;
        m_linesInInterval = 0;
    }
    if (m_linesInInterval < m_linesPerInterval) {
        ++m_linesInInterval;
        return true;
    }
    ++m_suppressed;
    return false;
}

int LogLimiter::takeSuppressed() {
    std::lock_guard<std::mutex> lock(m_mutex);
    const int n = m_suppressed;
    m_suppressed = 0;
    return n;
}

} // namespace Zuvion
