#pragma once
// What the fixed (untrained) Facior detectors share around their algorithm
// cores: the horizontal-eye, eye-blink and smile/clench detections each
// upsample their epochs x2 before the core sees them, write derived values
// back to the profile only when they change, and follow one vital bit of the
// optimization setting.
//
// Written-back values: a value is remembered when it is written; an empty
// remembrance means nothing was written since the last forget. A value that
// is not a finite number (a sensitivity derived from a range with equal
// ends) is never written: the stored one stays.
//
// Threads: engine main thread only, one clone per user.

#include "detection/BufferedDetection.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Zuvion {

class Interpolator2x;

// A parameter that may hold any finite value: thresholds and ranges, and
// sensitivities, which are clamped where they are applied.
DetectionParameter wideParameter(const std::string& name, double value);

// The defaults of the eye detectors' thresholds.
struct EyeThresholdDefaults {
    double gradient, height, correlation;
    double gradientFull, gradientZero, heightFull, heightZero, correlationFull, correlationZero;
    double sensitivity;
};

// The three thresholds of the eye detectors (gradient, height, correlation),
// each with its values at full and at zero sensitivity, and the sensitivity
// and slider flag that set them.
struct EyeThresholdParameters {
    // Named "<suite>-<name>" for each given name, the ranges with "_full"
    // and "_zero" appended to the threshold's name; the slider flag is
    // "<suite>-slider_flag" with the default 0.
    EyeThresholdParameters(const std::string& suite, const std::string& gradientName,
                           const std::string& heightName, const std::string& correlationName,
                           const std::string& sensitivityName, const EyeThresholdDefaults& d);

    DetectionParameter gradient, height, correlation;
    DetectionParameter gradientFull, gradientZero, heightFull, heightZero, correlationFull, correlationZero;
    DetectionParameter sensitivity, sliderFlag;
};

// An eye detector's defaults in the order they are written: version and
// epoch, the three thresholds, the time and noise thresholds, the ranges,
// the sensitivity and the slider flag.
std::vector<const DetectionParameter*>
eyeDefaultsInOrder(const DetectionParameter& version, const DetectionParameter& epochLength,
                   const DetectionParameter& epochStep, const EyeThresholdParameters& eye,
                   const DetectionParameter& time, const DetectionParameter& noise);

class FixedFaciorDetection : public BufferedDetection {
public:
    ~FixedFaciorDetection() override;

    bool hasInterpolator() const { return m_interpolator != nullptr; }
    // Enables the detection.
    void clearOptimization() override;

protected:
    FixedFaciorDetection(float segmentLength, float segmentStep);

    // BufferedDetection::init (its non-zero answer passed on), then every
    // default unless the profile holds the version at its default.
    int initTable(const DetectionParameter& version);

    // The epoch at twice its rate (rows x 2 columns), joined to the previous
    // epoch's last samples; the interpolator is created on first use with
    // one remembered sample per row. The matrix is reused by the next call.
    const Matrix<double>& upsample(const Matrix<double>& epoch);
    // The next epoch starts again from samples of 0.
    void dropInterpolator();

    // Stores the value under the parameter's key (nothing without a profile).
    void storeDouble(const DetectionParameter& parameter, double value);
    void storeInt(const DetectionParameter& parameter, int value);
    // Writes the value as a double when it is finite and differs from the
    // remembered one, and remembers it.
    void writeIfChanged(std::optional<float>& remembered, float value, const DetectionParameter& parameter);

    // Enabled while the Facior vital mask holds the bit, else disabled.
    void followVitalBit(const OptimizationParam_s& param, int bit);

    struct EyeThresholds {
        float gradient = 0, height = 0, correlation = 0;
    };
    // What the eye thresholds' protocol last wrote back.
    struct RememberedEyeThresholds {
        std::optional<float> gradient, height, correlation, sensitivity;
        void forget() { *this = RememberedEyeThresholds(); }
    };
    // The eye thresholds of this epoch. In sensitivity mode the sensitivity
    // (clamped to 0..1000 where applied) is turned into the three
    // thresholds, those that changed are written back and the slider flag is
    // cleared: a sensitivity is applied once per setting. Otherwise the
    // stored thresholds are used and the sensitivity follows the height
    // threshold (followHeight).
    EyeThresholds eyeThresholdsForEpoch(const EyeThresholdParameters& p, bool sensitivityMode,
                                        RememberedEyeThresholds& remembered);
    // Derives the sensitivity from the height threshold and its range, and
    // writes it when it is finite and differs from the last one derived, so
    // that the sensitivity shown follows thresholds set directly.
    void followHeight(const EyeThresholdParameters& p, float height, RememberedEyeThresholds& remembered);

private:
    std::unique_ptr<Interpolator2x> m_interpolator; // created by the first analysed epoch
    Matrix<double> m_upsampled;                     // reused from epoch to epoch
};

} // namespace Zuvion
