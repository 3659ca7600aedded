#include "detection/WeightedRing.h"

#include "foundation/SaturatingCast.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Zuvion {

WeightedRing::WeightedRing(float window, float step) : m_step(step) {
    if (std::isfinite(step) && step > 0.0f)
        m_length = std::max(0, saturatingCast<int>(window / step));
    m_values.assign(static_cast<size_t>(m_length), 0.0f);
    m_weights.resize(static_cast<size_t>(m_length));
    const float n = static_cast<float>(m_length);
    for (int k = 0; k < m_length; ++k)
        m_weights[static_cast<size_t>(k)] = (2.0f - 2.0f * static_cast<float>(k) / n) / n;
}

float WeightedRing::push(float value, float elapsed) {
    if (m_length < 1)
        return 0.0f;
    const float b = elapsed / m_step;
    if (!(std::isfinite(b) && b >= 0.0f))
        return weightedSum();
    const int64_t length = m_length;
    const float lap = static_cast<float>(length);
    const float whole = std::trunc(b);
    // Steps beyond one lap fill every slot alike, so the fill stops there;
    // the slot of the value only depends on the steps modulo the lap.
    const int64_t fills =
        whole >= lap + 1.0f ? length : std::max<int64_t>(0, static_cast<int64_t>(whole) - 1);
    const int64_t start = static_cast<int64_t>(m_position);
    for (int64_t i = 1; i <= fills; ++i)
        m_values[static_cast<size_t>((start + i) % length)] = m_lastValue;
    const int64_t advance = static_cast<int64_t>(std::fmod(whole, lap));
    m_values[static_cast<size_t>((start + advance) % length)] = value;
    m_lastValue = value;
    m_position = std::fmod(m_position + std::fmod(b, lap), lap);
    return weightedSum();
}

void WeightedRing::clear() {
    std::fill(m_values.begin(), m_values.end(), 0.0f);
}

float WeightedRing::weightedSum() const {
    const int64_t length = m_length;
    const int64_t f = length + static_cast<int64_t>(m_position);
    float sum = 0.0f;
    for (int64_t k = 0; k < length; ++k)
        sum += m_values[static_cast<size_t>((f - k) % length)] * m_weights[static_cast<size_t>(k)];
    return sum;
}

} // namespace Zuvion
