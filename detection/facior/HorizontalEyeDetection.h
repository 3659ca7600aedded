#pragma once
// The horizontal-eye detection: 16 times a second it decides from F7 and F8
// whether the user looks left, straight ahead or right, and writes the
// position (-1, 0, +1) into the user's state record when it changes.
// HorizontalEyeDetection serves board 0, HorizontalEyeDetection_Consumer the
// consumer boards; they differ only in their default parameters.
//
// Each 8-sample epoch is upsampled x2 (Interpolator2x) and handed to the
// eye-movement core (EyeMovementCore.h) with three thresholds (gradient,
// height, correlation), the time span and the noise threshold, all read from
// the profile ("he-..." parameters) every epoch.
//
// Sensitivity protocol: with "he-slider_flag" at exactly 1 the next analysed
// epoch turns "he-horieye_sensitivity" into the three thresholds, writes
// those that changed back and clears the flag; otherwise the stored
// thresholds are used and the sensitivity is re-derived from the height
// threshold, so that it follows thresholds set directly. A derived
// sensitivity that is not finite (a range with equal ends) is not written:
// the stored one stays.
//
// Reset from blink: when "he-resetFromBlink" (written by the blink/wink
// detection) is above 0, the next analysed epoch recentres instead of being
// analysed: position centre in the state record, the core reset, the flag
// cleared.
//
// Parameters missing from a profile that holds the current version read as
// the class's default (and are written there, as every detection does).
//
// Threads: engine main thread only, one clone per user.

#include "detection/facior/FixedFaciorDetection.h"

#include <memory>
#include <string>

namespace Zuvion {

class EyeMovementCore;
struct HorizontalEyeParameters;

class HorizontalEyeDetection : public FixedFaciorDetection {
public:
    // 0.0625-s epochs without overlap over F7 and F8.
    HorizontalEyeDetection();
    ~HorizontalEyeDetection() override;

    // BufferedDetection::init (its 1 passed on); the defaults unless the
    // profile's version is exactly 1.2 (as a double); a new core set up for
    // the upsampled epochs; position centre, nothing remembered, no
    // interpolator; in threshold mode the sensitivity derived and written.
    int init() override;
    // Deletes the core and the interpolator; the epoch stream stays until
    // init replaces it. Answers 0.
    int stop() override;
    // A new detection of the same class; nothing is copied.
    Detection* clone() const override;
    // Enabled while the Facior vital mask holds the horizontal-eye bit (16).
    void applyOptimization(OptimizationParam_s param) override;
    // While disabled, the sensitivity and "he-resetDetection" keys answer
    // 0x800 (logged); "he-resetDetection" runs reset: 1 when it fails, else
    // 0x900 (nothing stored). Anything else is accepted.
    int parameterSanityCheck(const std::string& key, const ZuvVariant& value) override;
    // One epoch (F7 row, F8 row); indices below 0 change nothing. Answers 0.
    int detect(Matrix<double>& epoch, int index) override;
    // Every default of the class's table, replacing what the profile held.
    void setDefaultParameters(ZuvProfile* profile) override;

    // The position the core answered for the latest epoch, and the one last
    // written to the state record.
    int currentPosition() const { return m_currentPosition; }
    int publishedPosition() const { return m_publishedPosition; }
    bool hasCore() const { return m_core != nullptr; }

protected:
    explicit HorizontalEyeDetection(const HorizontalEyeParameters& table);
    // The core that init sets up.
    virtual std::unique_ptr<EyeMovementCore> newCore() const;

private:
    void recentreFromBlink();
    void publish();

    const HorizontalEyeParameters& m_table;
    std::unique_ptr<EyeMovementCore> m_core; // none before init and after stop
    int m_currentPosition = 0;
    int m_publishedPosition = 0;
    RememberedEyeThresholds m_remembered; // what was last written back
};

// The consumer boards' horizontal-eye detection: the same behaviour with its
// own defaults.
class HorizontalEyeDetection_Consumer : public HorizontalEyeDetection {
public:
    HorizontalEyeDetection_Consumer();
    ~HorizontalEyeDetection_Consumer() override;

    Detection* clone() const override;
};

} // namespace Zuvion
