#pragma once
// The millisecond clock behind every short time window of the input path
// (read gaps, packet-rate windows, real-time playback). Monotonic, so that a
// change of the wall clock never stretches or stalls a window; injectable,
// so that tests drive time instead of sleeping.

#include <atomic>
#include <cstdint>
#include <optional>

namespace Zuvion {

class MillisecondClock {
public:
    virtual ~MillisecondClock() = default;
    // Milliseconds since an arbitrary fixed start; never decreases.
    virtual int64_t nowMs() const = 0;
};

// std::chrono::steady_clock in milliseconds.
class SteadyMillisecondClock final : public MillisecondClock {
public:
    int64_t nowMs() const override;
};

// The process's clock, shared by every input object that is given none.
MillisecondClock& processClock();

// Whether more than `ms` milliseconds have passed since `stamp` on the clock;
// a stamp never taken counts as long ago.
inline bool longerAgo(const MillisecondClock& clock, const std::optional<int64_t>& stamp, int64_t ms) {
    return !stamp || clock.nowMs() - *stamp > ms;
}

// A clock that moves only when told to; safe to move from another thread.
class ManualClock final : public MillisecondClock {
public:
    explicit ManualClock(int64_t startMs = 0) : m_now(startMs) {}
    int64_t nowMs() const override { return m_now.load(); }
    void setMs(int64_t ms) { m_now.store(ms); }
    void advanceMs(int64_t ms) { m_now.fetch_add(ms); }

private:
    std::atomic<int64_t> m_now;
};

} // namespace Zuvion
