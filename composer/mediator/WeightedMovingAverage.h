#pragma once
// The simulator's long-term excitement: a weighted moving average over a
// ring of equally spaced samples, the newest weighted most. Each add()
// names the seconds elapsed since the previous one; slots skipped in between
// receive the previous value, and the running position advances by the
// elapsed steps, fractions included (two adds half a step apart write the
// same slot).
//
// With n slots the weight of the k-th newest sample is (2 - 2k/n) / n: from
// 2/n for the newest down to 2/n^2 for the oldest, summing to (n + 1) / n.
// All arithmetic is in single precision. A plain value; one thread.

#include <cstdint>
#include <vector>

namespace Zuvion::Composer {

class WeightedMovingAverage {
public:
    // n = 2 * trunc(windowSeconds / stepSeconds) slots, all 0; at least one.
    WeightedMovingAverage(int windowSeconds, float stepSeconds);

    // Adds a sample `elapsedSeconds` after the previous one and returns the
    // new average. A negative or non-finite elapsed time counts as 0.
    float add(float value, float elapsedSeconds);
    // Every slot 0; the position and the last value are kept.
    void clear();

    int size() const { return static_cast<int>(m_ring.size()); }
    float position() const { return m_position; }
    float lastValue() const { return m_lastValue; }
    float step() const { return m_step; }
    float weight(int k) const { return m_weights.at(static_cast<std::size_t>(k)); }

private:
    std::size_t slot(std::int64_t index) const;

    float m_position = 0.0f; // steps since construction
    float m_lastValue = 0.0f;
    float m_step;
    std::vector<float> m_ring;
    std::vector<float> m_weights; // of the k-th newest sample
};

} // namespace Zuvion::Composer
