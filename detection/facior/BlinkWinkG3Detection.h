#pragma once
// The blink/wink detection of boards 3, 5 and 6: every epoch of 1/32 s of
// AF3, AF4, F7 and F8 goes through the blink model (BlinkModel.h), which
// writes both eyelids of the user's state record (blink, left wink, right
// wink or open). The detection centres the horizontal eye position only
// where no look is held: the horizontal-eye detection owns a look it
// published for at most its time span (he-time_th), so a look shown longer
// than that, or any look when the profile has no such span, is centred. The
// detection then
// limits how long a blink or a wink is held: past blinkHoldTime (a blink) or
// winkHoldTime (a wink) of reported closed time the eyes are opened and the
// count restarts; the count (closedTime) lives in the profile and grows only
// while the record shows closed eyes, so short blinks add up until one is
// cut. The model's classification reports a cut closure no more until the
// lids are back (OneReportPerClosure), so a cut blink or wink shows once.
// Every epoch that shows a blink asks the horizontal-eye detection to
// recentre (he-resetFromBlink := int 1).
//
// Parameters: BlinkWinkParameters.h. Threads: engine main thread only.

#include "detection/BufferedDetection.h"
#include "detection/facior/BlinkModel.h"

#include <memory>

namespace Zuvion {

class blinkWinkG3Detection : public BufferedDetection {
public:
    static constexpr float EPOCH_SECONDS = 0.03125f;

    blinkWinkG3Detection();
    // Deletes the blink model, then the buffered part.
    ~blinkWinkG3Detection() override;

    Detection* clone() const override;
    // BufferedDetection::init (its non-zero answer at once), the defaults
    // when the stored version is not 1.2, a new blink model; 0.
    int init() override;
    // Deletes the blink model; the epoch stream is left to init. 0.
    int stop() override;
    // Indices -1 and -2 read and write nothing.
    int detect(Matrix<double>& segment, int index) override;
    void setDefaultParameters(ZuvProfile* profile) override;
    // Enabled while the Facior vital mask holds blink, left wink or right
    // wink (0xE); disabled otherwise.
    void applyOptimization(OptimizationParam_s param) override;
    void clearOptimization() override;
    // 0x800 for a sensitivity or the reset while disabled; the reset key runs
    // reset() (1 when that fails, else 0x900: nothing is stored); 0 otherwise.
    int parameterSanityCheck(const std::string& key, const ZuvVariant& value) override;

    // Null before init and after stop.
    BlinkModel* model() const { return m_model.get(); }
    // Replaces the model (tests script the classification step this way).
    void setModel(std::unique_ptr<BlinkModel> model) { m_model = std::move(model); }

private:
    void writeClosedTime(double seconds);
    // After an analysed epoch: the centre, unless a look is held.
    void centreUnlessLookHeld(ZuvState* state, ZuvProfile* profile);

    std::unique_ptr<BlinkModel> m_model;
    float m_lookShown = 0.0f;    // the off-centre position the record showed last
    double m_lookShownFor = 0.0; // seconds of analysed epochs it has shown it
};

} // namespace Zuvion
