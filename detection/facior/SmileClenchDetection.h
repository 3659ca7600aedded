#pragma once
// The smile/clench detection: 8 times a second it decides from eight
// electrodes whether the user smiles, clenches the teeth or neither, and
// writes the lower-face action (128 smile, 256 clench, 1 neutral) with its
// power into the user's state record when the level changes. No factory
// builds it (the trained facial-expression detection serves the engine's
// chain); SmileClenchDetection and SmileClenchDetection_Consumer are there
// to be registered where wanted, with the same channels and defaults.
//
// Each 16-sample epoch is upsampled x2 (Interpolator2x) and handed to the
// smile/clench core (SmileClenchCore.h) with a record of the smile
// threshold and maximum, the clench threshold and maximum, the FFT threshold
// ("smile-..." parameters, read every epoch) and the calibration flag, and
// with the mean amplitude of FC5 and FC6 in the epoch's highest frequency
// bin (56 Hz at 128 Hz).
//
// Sensitivity protocol: with "smile-slider_flag" (read as an int) at 1 the
// next analysed epoch turns the smile and clench sensitivities and ratios
// and the FFT sensitivity into the five thresholds, writes those that
// changed back and clears the flag; otherwise the stored thresholds are used
// and the sensitivities and ratios are re-derived from them. A derived value
// that is not finite (the default FFT range has equal ends) is not written:
// the stored one stays.
//
// Calibration: while "smile-calibration_flag" (as an int) is above 0, each
// epoch adds its upsampled length in headset seconds (0.25 s at 128 Hz) to
// the calibration time; at 30 the thresholds the core settled on are adopted
// (clamped into their ranges), the sensitivities re-derived, the flag
// cleared and the time restarted at 0. The time starts at -1 after init and
// is kept while the flag is 0.
//
// Parameters missing from a profile that holds the current version read as
// the class's default (and are written there, as every detection does).
//
// Threads: engine main thread only, one clone per user.

#include "detection/facior/FixedFaciorDetection.h"

#include <memory>
#include <optional>

namespace Zuvion {

class SmileClenchCore;
struct SmileClenchParameters;

class SmileClenchDetection : public FixedFaciorDetection {
public:
    // 0.125-s epochs without overlap over F3, FC5, T7, O1, O2, T8, FC6, F4.
    SmileClenchDetection();
    ~SmileClenchDetection() override;

    // BufferedDetection::init (its 1 passed on); the defaults unless the
    // profile's version is exactly 1.1; a new core set up for the upsampled
    // epochs; nothing remembered or published, calibration time -1; in
    // threshold mode the sensitivities and ratios derived and written.
    int init() override;
    // Tells the core to finish, deletes it and the interpolator. Answers 0.
    int stop() override;
    Detection* clone() const override;
    // Enabled while the Facior vital mask holds the smile bit (128).
    void applyOptimization(OptimizationParam_s param) override;
    // One epoch (eight rows); indices below 0 change nothing. Answers 0.
    int detect(Matrix<double>& epoch, int index) override;
    void setDefaultParameters(ZuvProfile* profile) override;

    // The core's answer for the latest epoch, the level last written (-1
    // after init) and the calibration time.
    int level() const { return m_level; }
    int publishedLevel() const { return m_publishedLevel; }
    float calibrationTime() const { return m_calibrationTime; }
    bool hasCore() const { return m_core != nullptr; }

protected:
    // The core that init sets up.
    virtual std::unique_ptr<SmileClenchCore> newCore() const;

private:
    struct Ranges;
    struct Thresholds {
        float smile, smileMax, clench, clenchMax, fft;
    };

    Ranges readRanges();
    // The five thresholds the profile holds, smile pair first.
    Thresholds storedThresholds();
    Thresholds thresholdsForEpoch(const Ranges& r);
    // Derives the sensitivities and ratios from the thresholds and writes
    // those that changed.
    void followThresholds(const Thresholds& t, const Ranges& r);
    // Writes the five thresholds that changed, smile pair first.
    void writeThresholds(const Thresholds& t);
    void recalibrate(const float* record, const Ranges& r);
    void publish();
    void forgetRemembered();

    std::unique_ptr<SmileClenchCore> m_core; // none before init and after stop
    int m_level = -1;
    int m_publishedLevel = -1;
    float m_calibrationTime = -1.0f;
    // What was last written back; empty: nothing yet.
    std::optional<float> m_smileSensitivity, m_smileRatio, m_smileThreshold, m_smileMaximum;
    std::optional<float> m_clenchSensitivity, m_clenchRatio, m_clenchThreshold, m_clenchMaximum;
    std::optional<float> m_fftThreshold, m_fftSensitivity;
};

// The same detection for the consumer headsets.
class SmileClenchDetection_Consumer : public SmileClenchDetection {
public:
    SmileClenchDetection_Consumer();
    ~SmileClenchDetection_Consumer() override;

    Detection* clone() const override;
};

} // namespace Zuvion
