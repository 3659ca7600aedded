#pragma once
// Shared by the benchmarks that stream events over loopback.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>

namespace ZuvBench {

// Counts arrivals on one thread and lets another wait for a number of them.
class Arrivals {
public:
    void arrive() {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (++m_count >= m_target)
            m_cond.notify_one();
    }
    // Waits until `count` more have arrived since the last call.
    void waitFor(long count) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_target += count;
        if (!m_cond.wait_for(lock, std::chrono::seconds(30), [&] { return m_count >= m_target; }))
            throw std::runtime_error("events stopped arriving");
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    long m_count = 0;
    long m_target = 0;
};

} // namespace ZuvBench
