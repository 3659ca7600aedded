#include "foundation/Stopwatch.h"

#include <chrono>

namespace Zuvion {

int64_t PerformanceCounterTimer::now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

PerformanceCounterTimer::PerformanceCounterTimer() : m_frequency(1000000000LL) {
    start();
    stop();
}

void PerformanceCounterTimer::start() { m_start = now(); }

void PerformanceCounterTimer::stop() { m_stop = now(); }

double PerformanceCounterTimer::elapsedMs() {
    stop();
    return static_cast<double>(m_stop - m_start) / static_cast<double>(m_frequency) * 1000.0;
}

double PerformanceCounterTimer::lap() {
    const double t = elapsedMs();
    start();
    stop();
    return t;
}

Stopwatch::Stopwatch() : m_timer(std::make_shared<PerformanceCounterTimer>()) {}

} // namespace Zuvion
