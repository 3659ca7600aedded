#include "platform/Sleeper.h"

#include <chrono>

namespace Zuvion {

bool InterruptibleSleeper::sleepMs(unsigned ms) {
    std::unique_lock<std::mutex> lock(m_mutex);
    // wait_until on the steady clock, so that a spurious wake-up does not
    // restart the wait and a change of the wall clock does not stretch it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    const unsigned long interruptions = m_interruptions;
    return !m_wake.wait_until(lock, until, [&] { return m_cancelled || m_interruptions != interruptions; });
}

void InterruptibleSleeper::interrupt() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_interruptions;
    }
    m_wake.notify_all();
}

void InterruptibleSleeper::cancel() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_cancelled = true;
    }
    m_wake.notify_all();
}

} // namespace Zuvion
