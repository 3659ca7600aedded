#include "detection/GaussianHistogram.h"

#include "foundation/SaturatingCast.h"
#include "foundation/numeric/Matrix.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace Zuvion {

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double EDGE_SPREAD = 2.5;
constexpr double NEW_WEIGHT = 0.75;
constexpr double OLD_WEIGHT = 0.25;
constexpr double SHRINK = 0.75;
constexpr int LAST_COUNTED_BIN = GaussianHistogram::BIN_COUNT - 2; // bin 99 is left out of updates

[[noreturn]] void refuse(const char* why) {
    throw MatrixError(MATRIX_PARAMETERS_ERROR, std::string("GaussianHistogram: ") + why);
}

double numberAt(const std::vector<ZuvVariant>& list, size_t i) {
    const ZuvVariant& v = list[i];
    const ZuvVariant::Type t = v.type();
    if (t != ZuvVariant::Type::Double && t != ZuvVariant::Type::Int && t != ZuvVariant::Type::Float)
        refuse("the list holds a value that is no number");
    const double x = v.toDouble();
    if (!std::isfinite(x))
        refuse("the list holds a value that is not finite");
    return x;
}

float floatAt(const std::vector<ZuvVariant>& list, size_t i) {
    const double x = numberAt(list, i);
    if (std::fabs(x) > std::numeric_limits<float>::max())
        refuse("the list holds a value beyond the float range");
    return static_cast<float>(x);
}

int intAt(const std::vector<ZuvVariant>& list, size_t i) {
    return saturatingCast<int>(numberAt(list, i));
}

} // namespace

GaussianHistogram::GaussianHistogram(const std::vector<ZuvVariant>& list) {
    if (list.size() != LIST_SIZE)
        refuse("the list must hold nine values");
    m_mean = floatAt(list, 0);
    m_variance = floatAt(list, 1);
    m_count = intAt(list, 2);
    // 3 and 4 are the limits handed out last time; they are recomputed.
    numberAt(list, 3);
    numberAt(list, 4);
    m_upperFactor = floatAt(list, 5);
    m_lowerFactor = floatAt(list, 6);
    m_clampAtZero = intAt(list, 7);
    m_maximumCount = intAt(list, 8);
    if (!(m_variance > 0))
        refuse("the variance must be above 0");
    if (!(m_upperFactor > 0 && m_lowerFactor > 0))
        refuse("the factors must be above 0");
    if (m_count < 0 || m_maximumCount < 0)
        refuse("a count is negative");
    computeEdges();
    rebuild();
}

void GaussianHistogram::computeEdges() {
    const float sd = std::sqrt(m_variance);
    m_upperEdge = static_cast<float>(m_mean + EDGE_SPREAD * m_upperFactor * sd);
    m_lowerEdge = static_cast<float>(m_mean - EDGE_SPREAD * m_lowerFactor * sd);
    if (m_clampAtZero && m_lowerEdge < 0)
        m_lowerEdge = 0;
    m_binWidth = (m_upperEdge - m_lowerEdge) / BIN_COUNT;
}

void GaussianHistogram::limits(float& upperLimit, float& lowerLimit) const {
    const float sd = std::sqrt(m_variance);
    upperLimit = m_mean + m_upperFactor * sd;
    lowerLimit = m_mean - m_lowerFactor * sd;
    if (m_clampAtZero && lowerLimit < 0)
        lowerLimit = 0;
}

void GaussianHistogram::rebuild() {
    if (m_count > m_maximumCount)
        m_count = static_cast<int>(SHRINK * m_count);
    const double norm = m_count / std::sqrt(2.0 * PI * m_variance) * m_binWidth;
    int64_t total = 0;
    for (int i = 0; i < BIN_COUNT; ++i) {
        const double x = m_lowerEdge + static_cast<double>(m_binWidth) * (i + 0.5) - m_mean;
        const int bin = saturatingCast<int>(std::exp(-0.5 * x * x / m_variance) * norm + 0.5);
        bins[static_cast<size_t>(i)] = bin;
        total += bin;
    }
    m_count = saturatingCast<int>(static_cast<double>(total));
}

void GaussianHistogram::save(std::vector<ZuvVariant>& list) {
    float upperLimit = 0, lowerLimit = 0;
    limits(upperLimit, lowerLimit);
    list.assign({ZuvVariant(m_mean), ZuvVariant(m_variance), ZuvVariant(m_count), ZuvVariant(upperLimit),
                 ZuvVariant(lowerLimit), ZuvVariant(m_upperFactor), ZuvVariant(m_lowerFactor),
                 ZuvVariant(m_clampAtZero), ZuvVariant(m_maximumCount)});
    computeEdges();
}

void GaussianHistogram::update(float& upperLimit, float& lowerLimit) {
    const int first = m_clampAtZero ? 0 : 1;
    double n = 0, weighted = 0;
    for (int i = first; i <= LAST_COUNTED_BIN; ++i) {
        const double centre = m_lowerEdge + static_cast<double>(m_binWidth) * (i + 0.5);
        n += bins[static_cast<size_t>(i)];
        weighted += centre * bins[static_cast<size_t>(i)];
    }
    // With fewer than two observations the variance has no estimate.
    if (n >= 2) {
        const double mean = NEW_WEIGHT * weighted / n + OLD_WEIGHT * m_mean;
        double spread = 0;
        for (int i = first; i <= LAST_COUNTED_BIN; ++i) {
            const double d = m_lowerEdge + static_cast<double>(m_binWidth) * (i + 0.5) - mean;
            spread += d * d * bins[static_cast<size_t>(i)];
        }
        const double variance = NEW_WEIGHT * spread / (n - 1) + OLD_WEIGHT * m_variance;
        m_mean = static_cast<float>(mean);
        m_variance = static_cast<float>(variance);
    }
    computeEdges();
    limits(upperLimit, lowerLimit);
    rebuild();
}

} // namespace Zuvion
