#pragma once
// Waits of the acquisition loop in driven time: each wait moves a test clock
// forward instead of spending real time, up to a horizon that the test sets.
// A wait that would pass the horizon is held (in real time) until the
// horizon moves or the sleeper is cancelled, so that a test reads what the
// loop did by a set time of the clock, however fast or slow the machine.

#include "foundation/MillisecondClock.h"
#include "platform/Sleeper.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace ZuvTest {

class DrivenSleeper final : public Zuvion::Sleeper {
public:
    explicit DrivenSleeper(Zuvion::ManualClock& clock) : m_clock(clock) {}

    // Lets the waits run the clock up to atMs.
    void driveTo(int64_t atMs) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_horizon = atMs;
        m_held = false;
        m_changed.notify_all();
    }
    // Whether a wait is held at the horizon within the real-time limit.
    bool waitHeld(std::chrono::milliseconds limit) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, limit, [this] { return m_held; });
    }

    bool sleepMs(unsigned ms) override {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_cancelled && m_clock.nowMs() + int64_t(ms) > m_horizon) {
            m_held = true;
            m_changed.notify_all();
            m_changed.wait(lock);
        }
        if (m_cancelled)
            return false;
        m_clock.advanceMs(ms);
        return true;
    }
    void cancel() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_cancelled = true;
        m_changed.notify_all();
    }

private:
    Zuvion::ManualClock& m_clock;
    std::mutex m_mutex;                // guards everything below
    std::condition_variable m_changed; // a wait was held, or the horizon moved, or cancelled
    int64_t m_horizon = 0;
    bool m_held = false;
    bool m_cancelled = false;
};

} // namespace ZuvTest
