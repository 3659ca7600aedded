#include "detection/facior/FaciorDetectorUtilities.h"

#include "detection/DetectionNumerics.h"
#include "foundation/SaturatingCast.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace Zuvion {

namespace {

constexpr double FULL_SENSITIVITY = 1000.0;
constexpr double FULL_RATIO = 100.0;

double interpolate(double atZero, double atFull, double position, double full) {
    return atZero - (atZero - atFull) * position / full;
}

} // namespace

Interpolator2x::Interpolator2x(unsigned int rows) : m_remembered(rows, 0.0) {}

void Interpolator2x::process(int& guard, const Matrix<double>& in, Matrix<double>& out) {
    if (guard != 1)
        throw std::runtime_error("Recusive calling not supported\n");
    const unsigned int rows = in.rows(), n = in.cols();
    if (rows > m_remembered.size())
        throw std::invalid_argument("Interpolator2x::process : an input of " + std::to_string(rows) +
                                    " rows, but " + std::to_string(m_remembered.size()) +
                                    " rows are remembered");
    if (out.rows() < rows || out.cols() / 2 < n)
        throw std::invalid_argument("Interpolator2x::process : an output of " + std::to_string(out.rows()) +
                                    " x " + std::to_string(out.cols()) + " cannot hold " +
                                    std::to_string(rows) + " x 2 x " + std::to_string(n) + " samples");
    guard = 0;
    for (unsigned int r = 0; r < rows; ++r) {
        const double* from = &in(r, 0);
        double* to = &out(r, 0);
        double previous = m_remembered[r];
        for (unsigned int k = 0; k < n; ++k) {
            to[2 * k] = (previous + from[k]) * 0.5;
            to[2 * k + 1] = from[k];
            previous = from[k];
        }
        m_remembered[r] = previous;
    }
}

float* sensitivityToThreshold(float& threshold, float sensitivity, float atFull, float atZero) {
    const double s = std::clamp<double>(sensitivity, 0.0, FULL_SENSITIVITY);
    threshold = narrowToFloat(interpolate(atZero, atFull, s, FULL_SENSITIVITY));
    return &threshold;
}

void thresholdToSensitivity(float threshold, float& sensitivity, float atFull, float atZero) {
    sensitivity = narrowToFloat((static_cast<double>(threshold) - atZero) /
                                (static_cast<double>(atFull) - atZero) * FULL_SENSITIVITY);
}

void sensitivityToThresholdPair(float& first, float& second, float sensitivity, float ratio,
                                float firstAtFull, float firstAtZero, float ratioAtZero, float ratioAtFull) {
    const double s = std::clamp<double>(sensitivity, 0.0, FULL_SENSITIVITY);
    const double q = std::clamp<double>(ratio, 0.0, FULL_RATIO);
    const double f = interpolate(firstAtZero, firstAtFull, s, FULL_SENSITIVITY);
    const double factor = ratioAtZero + (static_cast<double>(ratioAtFull) - ratioAtZero) * q / FULL_RATIO;
    first = narrowToFloat(f);
    second = narrowToFloat(f * factor);
}

void thresholdPairToSensitivity(float first, float second, float& sensitivity, float& ratio,
                                float firstAtFull, float firstAtZero, float ratioAtZero, float ratioAtFull) {
    thresholdToSensitivity(first, sensitivity, firstAtFull, firstAtZero);
    const double factor = static_cast<double>(second) / first;
    ratio =
        narrowToFloat((factor - ratioAtZero) / (static_cast<double>(ratioAtFull) - ratioAtZero) * FULL_RATIO);
}

void sortFloats(float* values, int count) {
    sortAscending(values, count);
}

} // namespace Zuvion
