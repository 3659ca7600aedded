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

namespace Zuvion {

class Interpolator2x;

class FixedFaciorDetection : public BufferedDetection {
public:
    ~FixedFaciorDetection() override;

    bool hasInterpolator() const { return m_interpolator != nullptr; }

protected:
    FixedFaciorDetection(float segmentLength, float segmentStep);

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

private:
    std::unique_ptr<Interpolator2x> m_interpolator; // created by the first analysed epoch
    Matrix<double> m_upsampled;                     // reused from epoch to epoch
};

} // namespace Zuvion
