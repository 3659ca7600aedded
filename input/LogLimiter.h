#pragma once
// Keeps a warning that outside input can trigger on every read from flooding
// the diagnostic log: a few lines per interval, then a count of the rest.

#include "foundation/MillisecondClock.h"

#include <cstdint>
#include <mutex>

namespace Zuvion {

class LogLimiter {
public:
    LogLimiter(int linesPerInterval, int64_t intervalMs, MillisecondClock& clock = processClock());

    // True when a line may be written now; otherwise the line is counted as
    // suppressed.
    bool allow();
    // Lines suppressed since the last call; resets the count.
    int takeSuppressed();

private:
    std::mutex m_mutex; // guards everything below
    const int m_linesPerInterval;
    const int64_t m_intervalMs;
    MillisecondClock& m_clock;
    int64_t m_intervalStart = 0;
    int m_linesInInterval = 0;
    bool m_started = false;
    int m_suppressed = 0;
};

} // namespace Zuvion
