#include "detection/facior/FixedFaciorDetection.h"

#include "detection/facior/FaciorDetectorUtilities.h"
#include "engine/model/ZuvProfile.h"

#include <cmath>

namespace Zuvion {

FixedFaciorDetection::FixedFaciorDetection(float segmentLength, float segmentStep)
    : BufferedDetection(segmentLength, segmentStep) {}

FixedFaciorDetection::~FixedFaciorDetection() = default;

const Matrix<double>& FixedFaciorDetection::upsample(const Matrix<double>& epoch) {
    if (!m_interpolator)
        m_interpolator = std::make_unique<Interpolator2x>(epoch.rows());
    if (m_upsampled.rows() != epoch.rows() || m_upsampled.cols() != 2 * epoch.cols())
        m_upsampled = Matrix<double>(epoch.rows(), 2 * epoch.cols());
    int guard = 1;
    m_interpolator->process(guard, epoch, m_upsampled);
    return m_upsampled;
}

void FixedFaciorDetection::dropInterpolator() {
    m_interpolator.reset();
}

void FixedFaciorDetection::storeDouble(const DetectionParameter& parameter, double value) {
    if (ZuvProfile* p = profile())
        p->set(parameter.key(), new ZuvVariant(value));
}

void FixedFaciorDetection::storeInt(const DetectionParameter& parameter, int value) {
    if (ZuvProfile* p = profile())
        p->set(parameter.key(), new ZuvVariant(value));
}

void FixedFaciorDetection::writeIfChanged(std::optional<float>& remembered, float value,
                                          const DetectionParameter& parameter) {
    // A range with equal ends says nothing about the value.
    if (!std::isfinite(value))
        return;
    if (remembered && *remembered == value)
        return;
    remembered = value;
    storeDouble(parameter, static_cast<double>(value));
}

void FixedFaciorDetection::followVitalBit(const OptimizationParam_s& param, int bit) {
    if (param.faciorVitalBits & static_cast<unsigned>(bit)) {
        if (!isEnabled())
            enable();
    } else {
        disable();
    }
}

} // namespace Zuvion
