#include "detection/MoodraScoreNormalizer.h"

#include "foundation/numeric/Matrix.h"

#include <algorithm>
#include <cmath>

namespace Zuvion {

namespace {
constexpr double MINIMUM_VARIANCE = 1e-6;
} // namespace

MoodraScoreNormalizer::MoodraScoreNormalizer(unsigned int countLimit, unsigned int medianLength,
                                             unsigned int priorCount, double lowScaleWidth,
                                             double highScaleWidth, double lowClipWidth, double highClipWidth,
                                             double priorVariance, double priorMean, double oneSided,
                                             double highScaleBound, double lowScaleBound,
                                             double highClipBound, double lowClipBound)
    : m_count(priorCount), m_countLimit(countLimit), m_oneSided(oneSided), m_variance(priorVariance),
      m_mean(priorMean), m_lowScaleWidth(lowScaleWidth), m_highScaleWidth(highScaleWidth),
      m_lowClipWidth(lowClipWidth), m_highClipWidth(highClipWidth), m_highScaleBound(highScaleBound),
      m_lowScaleBound(lowScaleBound), m_highClipBound(highClipBound), m_lowClipBound(lowClipBound),
      m_medianLength(medianLength) {
    if (medianLength == 0)
        throw MatrixError(MATRIX_PARAMETERS_ERROR,
                          "MoodraScoreNormalizer: the median length must be 1 or more");
    m_ring.assign(medianLength, 0.0);
    m_sorted.reserve(medianLength);
}

MoodraScoreNormalizer::Clipped MoodraScoreNormalizer::clip(double x) const {
    const bool twoSided = m_oneSided == 0;
    double clipped = x;
    if (x >= m_highClipBound)
        clipped = m_highClipBound;
    else if (twoSided && x <= m_lowClipBound)
        clipped = m_lowClipBound;
    return {clipped, x < m_highClipBound && (!twoSided || x > m_lowClipBound)};
}

double MoodraScoreNormalizer::update(double x) {
    // A value that is not finite would make the statistics so for good.
    if (!std::isfinite(x))
        return x;
    const size_t slot = static_cast<size_t>(m_received % m_medianLength);
    const double replaced = m_ring[slot];
    m_ring[slot] = x;
    m_sorted.assign(m_ring.begin(), m_ring.end());
    std::sort(m_sorted.begin(), m_sorted.end());
    const double median = m_sorted[m_medianLength / 2];
    if (m_received + 1 < m_medianLength) {
        ++m_received;
        return median;
    }

    const std::uint64_t n = m_count;
    double variance = m_variance;
    if (n > 0) {
        // The deviation and its square are taken in single precision.
        const float deviation = static_cast<float>(median - m_mean);
        const float square = deviation * deviation;
        const double nd = static_cast<double>(n);
        variance = static_cast<double>(square) / (nd + 1.0) + (nd - 1.0) / nd * variance;
    }
    if (variance < MINIMUM_VARIANCE)
        variance = MINIMUM_VARIANCE;
    const double mean = (static_cast<double>(n) * m_mean + median) / (static_cast<double>(n) + 1.0);
    const double sd = std::sqrt(variance);
    double highScale = mean + m_highScaleWidth * sd;
    double lowScale = mean - m_lowScaleWidth * sd;
    const double highClip = mean + m_highClipWidth * sd;
    double lowClip = mean - m_lowClipWidth * sd;
    if (m_oneSided != 0) {
        lowScale = std::max(lowScale, 0.0);
        lowClip = std::max(lowClip, 0.0);
    }
    // Statistics that overflowed (a prior far off the scores, huge widths)
    // would turn every later bound and score into NaN: the update is
    // dropped as a whole and the normaliser stays as it was.
    if (!std::isfinite(variance) || !std::isfinite(mean) || !std::isfinite(highScale) ||
        !std::isfinite(lowScale) || !std::isfinite(highClip) || !std::isfinite(lowClip)) {
        m_ring[slot] = replaced;
        return median;
    }
    ++m_received;
    m_variance = variance;
    m_mean = mean;
    m_count = static_cast<unsigned int>(std::min<std::uint64_t>(n + 1, m_countLimit));
    m_highScaleBound = highScale;
    m_lowScaleBound = lowScale;
    m_highClipBound = highClip;
    m_lowClipBound = lowClip;
    return median;
}

double MoodraScoreNormalizer::scale(double x) const {
    const double lo = m_lowScaleBound, hi = m_highScaleBound;
    // Equal bounds leave no width to divide by: the step between 0 and 1.
    if (hi == lo)
        return x >= hi ? 1.0 : 0.0;
    return (std::min(std::max(x, lo), hi) - lo) / (hi - lo);
}

} // namespace Zuvion
