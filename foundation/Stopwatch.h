#pragma once
// Wall-clock stopwatch used to time training phases.

#include <cstdint>
#include <memory>

namespace Zuvion {

class Timer {
public:
    virtual ~Timer() = default;
    virtual void start() = 0;
    virtual double lap() = 0;
    virtual double elapsedMs() = 0;
    virtual void stop() = 0;
};

// High-resolution timer on the monotonic clock.
class PerformanceCounterTimer : public Timer {
public:
    PerformanceCounterTimer();
    void start() override;
    double lap() override;
    // Stamps the stop time itself, so the reading always runs from the last
    // start to now.
    double elapsedMs() override;
    void stop() override;

private:
    static int64_t now();

    int64_t m_frequency; // counts per second
    int64_t m_start = 0;
    int64_t m_stop = 0;
};

// Copies share one timer.
class Stopwatch {
public:
    Stopwatch();
    void start() { m_timer->start(); }
    void stop() { m_timer->stop(); }
    double lap() { return m_timer->lap(); }
    double elapsedMs() { return m_timer->elapsedMs(); }

private:
    std::shared_ptr<Timer> m_timer;
};

} // namespace Zuvion
