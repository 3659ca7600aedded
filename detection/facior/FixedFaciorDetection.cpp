#include "detection/facior/FixedFaciorDetection.h"

#include "detection/facior/FaciorDetectorUtilities.h"
#include "model/ZuvProfile.h"

#include <cmath>

namespace Zuvion {

namespace {

// Finite values only; the reader refuses the rest.
constexpr double WIDE = 1e9;

} // namespace

DetectionParameter wideParameter(const std::string& name, double value) {
    return DetectionParameter(name, value, -WIDE, WIDE);
}

EyeThresholdParameters::EyeThresholdParameters(const std::string& suite, const std::string& gradientName,
                                               const std::string& heightName,
                                               const std::string& correlationName,
                                               const std::string& sensitivityName,
                                               const EyeThresholdDefaults& d)
    : gradient(wideParameter(suite + "-" + gradientName, d.gradient)),
      height(wideParameter(suite + "-" + heightName, d.height)),
      correlation(wideParameter(suite + "-" + correlationName, d.correlation)),
      gradientFull(wideParameter(suite + "-" + gradientName + "_full", d.gradientFull)),
      gradientZero(wideParameter(suite + "-" + gradientName + "_zero", d.gradientZero)),
      heightFull(wideParameter(suite + "-" + heightName + "_full", d.heightFull)),
      heightZero(wideParameter(suite + "-" + heightName + "_zero", d.heightZero)),
      correlationFull(wideParameter(suite + "-" + correlationName + "_full", d.correlationFull)),
      correlationZero(wideParameter(suite + "-" + correlationName + "_zero", d.correlationZero)),
      sensitivity(wideParameter(suite + "-" + sensitivityName, d.sensitivity)),
      sliderFlag(wideParameter(suite + "-slider_flag", 0.0)) {}

std::vector<const DetectionParameter*>
eyeDefaultsInOrder(const DetectionParameter& version, const DetectionParameter& epochLength,
                   const DetectionParameter& epochStep, const EyeThresholdParameters& eye,
                   const DetectionParameter& time, const DetectionParameter& noise) {
    return {&version,
            &epochLength,
            &epochStep,
            &eye.gradient,
            &eye.height,
            &eye.correlation,
            &time,
            &noise,
            &eye.gradientFull,
            &eye.gradientZero,
            &eye.heightFull,
            &eye.heightZero,
            &eye.correlationFull,
            &eye.correlationZero,
            &eye.sensitivity,
            &eye.sliderFlag};
}

FixedFaciorDetection::FixedFaciorDetection(float segmentLength, float segmentStep)
    : BufferedDetection(segmentLength, segmentStep) {}

FixedFaciorDetection::~FixedFaciorDetection() = default;

int FixedFaciorDetection::initTable(const DetectionParameter& version) {
    const int buffered = BufferedDetection::init();
    if (buffered == 0 && !version.heldAtDefault(profile()))
        setDefaultParameters(profile());
    return buffered;
}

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
    enableWhile((param.faciorVitalBits & static_cast<unsigned>(bit)) != 0);
}

void FixedFaciorDetection::clearOptimization() {
    enable();
}

FixedFaciorDetection::EyeThresholds
FixedFaciorDetection::eyeThresholdsForEpoch(const EyeThresholdParameters& p, bool sensitivityMode,
                                            RememberedEyeThresholds& remembered) {
    const float gradientFull = readFloatParameter(p.gradientFull),
                gradientZero = readFloatParameter(p.gradientZero);
    const float correlationFull = readFloatParameter(p.correlationFull);
    const float correlationZero = readFloatParameter(p.correlationZero);
    EyeThresholds t;
    if (sensitivityMode) {
        // A profile without the sensitivity gets the table's.
        const float sensitivity = readFloatParameter(p.sensitivity);
        sensitivityToThreshold(t.gradient, sensitivity, gradientFull, gradientZero);
        sensitivityToThreshold(t.height, sensitivity, readFloatParameter(p.heightFull),
                               readFloatParameter(p.heightZero));
        sensitivityToThreshold(t.correlation, sensitivity, correlationFull, correlationZero);
        writeIfChanged(remembered.gradient, t.gradient, p.gradient);
        writeIfChanged(remembered.height, t.height, p.height);
        writeIfChanged(remembered.correlation, t.correlation, p.correlation);
        storeInt(p.sliderFlag, 0);
        return t;
    }
    t.gradient = readFloatParameter(p.gradient);
    t.height = readFloatParameter(p.height);
    t.correlation = readFloatParameter(p.correlation);
    followHeight(p, t.height, remembered);
    return t;
}

void FixedFaciorDetection::followHeight(const EyeThresholdParameters& p, float height,
                                        RememberedEyeThresholds& remembered) {
    float derived = 0;
    thresholdToSensitivity(height, derived, readFloatParameter(p.heightFull),
                           readFloatParameter(p.heightZero));
    writeIfChanged(remembered.sensitivity, derived, p.sensitivity);
}

} // namespace Zuvion
