#pragma once
// The eye-blink detection: 32 times a second it decides from two frontal
// electrodes whether both eyes are closed, and writes both eyelids (1.0
// closed, 0.0 open) into the user's state record when that changes; closing
// also recentres the horizontal eye position. EyeblinkDetection reads FP1
// and FP2, EyeblinkDetection_Consumer AF3 and AF4, each with its own
// defaults. No factory builds either: the blink/wink detection serves the
// engine's chain, and these are there to be registered where wanted.
//
// Each 4-sample epoch is upsampled x2 (Interpolator2x) and handed to the
// eye-blink core (EyeblinkCore.h) with five thresholds (gradient, height,
// correlation, time, noise) read from the profile ("blink-..." parameters)
// every epoch.
//
// Sensitivity protocol: with "blink-slider_flag" (read as an int) at 1 the
// next analysed epoch turns "blink-blink_sensitivity" into the gradient,
// height and correlation thresholds, writes those that changed back and
// clears the flag; otherwise the stored thresholds are used and the
// sensitivity is re-derived from the height threshold. A derived value that
// is not finite is not written: the stored one stays.
//
// Winks come first: while the state record shows a left or right wink
// (written by the blink/wink detection), nothing is written; the next
// epoch without one publishes the answer if it differs from the last one
// published.
//
// Parameters missing from a profile that holds the current version read as
// the class's default (and are written there, as every detection does).
//
// Threads: engine main thread only, one clone per user.

#include "detection/facior/FixedFaciorDetection.h"

#include <memory>

namespace Zuvion {

class EyeblinkCore;
struct EyeblinkParameters;

class EyeblinkDetection : public FixedFaciorDetection {
public:
    // 0.03125-s epochs without overlap over FP1 and FP2.
    EyeblinkDetection();
    ~EyeblinkDetection() override;

    // BufferedDetection::init (its 1 passed on); the defaults unless the
    // profile's version is exactly 1.0; a new core; eyes open, nothing
    // remembered, no interpolator; in threshold mode the sensitivity derived
    // and written.
    int init() override;
    // Deletes the core and the interpolator. Answers 0.
    int stop() override;
    // A new detection of the same class; nothing is copied.
    Detection* clone() const override;
    // Enabled while the Facior vital mask holds the blink bit (2).
    void applyOptimization(OptimizationParam_s param) override;
    // One epoch (two rows); indices below 0 change nothing. Answers 0.
    int detect(Matrix<double>& epoch, int index) override;
    // Every default of the class's table, replacing what the profile held.
    void setDefaultParameters(ZuvProfile* profile) override;

    // The core's answer for the latest epoch, and the one last written.
    int eyesClosed() const { return m_eyesClosed; }
    int publishedEyesClosed() const { return m_publishedEyesClosed; }
    bool hasCore() const { return m_core != nullptr; }

protected:
    EyeblinkDetection(const EyeblinkParameters& table, int first, int second);
    // The core that init creates.
    virtual std::unique_ptr<EyeblinkCore> newCore() const;

private:
    void publish();

    const EyeblinkParameters& m_table;
    std::unique_ptr<EyeblinkCore> m_core; // none before init and after stop
    int m_eyesClosed = 0;
    int m_publishedEyesClosed = 0;
    RememberedEyeThresholds m_remembered; // what was last written back
};

// The consumer headsets' eye-blink detection: AF3 and AF4, its own defaults.
class EyeblinkDetection_Consumer : public EyeblinkDetection {
public:
    EyeblinkDetection_Consumer();
    ~EyeblinkDetection_Consumer() override;

    Detection* clone() const override;
};

} // namespace Zuvion
