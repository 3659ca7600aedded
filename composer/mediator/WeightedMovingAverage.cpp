#include "composer/mediator/WeightedMovingAverage.h"

#include <algorithm>
#include <cmath>

namespace Zuvion::Composer {

namespace {

constexpr float kMaxStepsPerAdd = 1.0e9f;

std::size_t slotCount(int windowSeconds, float stepSeconds) {
    const double steps = std::trunc(static_cast<double>(windowSeconds) / static_cast<double>(stepSeconds));
    // A step of 0 or a window that gives no slot still keeps one slot, so
    // that the ring is never empty; the bound keeps the arrays small.
    if (!std::isfinite(steps) || steps < 1.0)
        return 1;
    return static_cast<std::size_t>(std::min(2.0 * steps, 1.0e6));
}

} // namespace

WeightedMovingAverage::WeightedMovingAverage(int windowSeconds, float stepSeconds)
    : m_step(stepSeconds), m_ring(slotCount(windowSeconds, stepSeconds), 0.0f) {
    const std::size_t n = m_ring.size();
    m_weights.resize(n);
    for (std::size_t k = 0; k < n; ++k) {
        const float falling = static_cast<float>(2.0 - 2.0 * static_cast<double>(k) / static_cast<double>(n));
        m_weights[k] = falling / static_cast<float>(n);
    }
}

std::size_t WeightedMovingAverage::slot(std::int64_t index) const {
    const auto n = static_cast<std::int64_t>(m_ring.size());
    return static_cast<std::size_t>(((index % n) + n) % n);
}

float WeightedMovingAverage::add(float value, float elapsedSeconds) {
    const auto p = static_cast<std::int64_t>(std::trunc(m_position));
    float steps = elapsedSeconds / m_step;
    if (!std::isfinite(steps) || steps < 0.0f)
        steps = 0.0f;
    // Far beyond any interval the window offers; keeps the position an
    // exact whole number range.
    steps = std::min(steps, kMaxStepsPerAdd);
    const auto d = static_cast<std::int64_t>(std::trunc(steps));
    const auto n = static_cast<std::int64_t>(m_ring.size());
    // Past a whole ring every slot holds the previous value anyway.
    for (std::int64_t i = 1; i < std::min(d, n + 1); ++i)
        m_ring[slot(p + i)] = m_lastValue;
    m_ring[slot(p + d)] = value;
    m_lastValue = value;
    m_position = m_position + steps;

    const auto newest = static_cast<std::int64_t>(std::trunc(m_position));
    float sum = 0.0f;
    for (std::int64_t k = 0; k < n; ++k)
        sum += m_ring[slot(newest + n - k)] * m_weights[static_cast<std::size_t>(k)];
    return sum;
}

void WeightedMovingAverage::clear() {
    std::fill(m_ring.begin(), m_ring.end(), 0.0f);
}

} // namespace Zuvion::Composer
