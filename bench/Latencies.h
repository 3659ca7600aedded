#pragma once
// Per-iteration wall times of a benchmark, reported as the median and the
// 99th percentile in microseconds (counters <prefix>median_us and
// <prefix>p99_us).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace ZuvBench {

class Latencies {
public:
    Latencies() { m_micros.reserve(1 << 20); }

    // Times one call of the body.
    template <typename Body> void time(Body&& body) {
        const auto start = std::chrono::steady_clock::now();
        body();
        m_micros.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }

    // Sorts the samples and sets the two counters.
    void report(benchmark::State& state, const std::string& prefix = "") {
        if (m_micros.empty())
            return;
        std::sort(m_micros.begin(), m_micros.end());
        state.counters[prefix + "median_us"] = median();
        state.counters[prefix + "p99_us"] = at(0.99);
    }
    // After report.
    double median() const { return at(0.5); }

private:
    double at(double fraction) const {
        return m_micros[static_cast<std::size_t>(fraction * static_cast<double>(m_micros.size() - 1))];
    }

    std::vector<double> m_micros;
};

} // namespace ZuvBench
