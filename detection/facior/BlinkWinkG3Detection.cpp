#include "detection/facior/BlinkWinkG3Detection.h"

#include "detection/facior/BlinkWinkParameters.h"
#include "detection/facior/FaciorClasses.h"
#include "foundation/Log.h"
#include "input/ChannelTypes.h"
#include "model/ZuvProfile.h"
#include "model/state/ZuvState.h"

namespace Zuvion {

namespace {

// The eyelid expressions; optimization keeps the detection while one of them is vital.
constexpr uint32_t EYELID_BITS = FACIOR_BLINK | FACIOR_WINK_LEFT | FACIOR_WINK_RIGHT;
// The horizontal-eye detection publishes a look at the end of the epoch (1/16
// s) that found it and returns the position to centre at most its time span
// after the look began; past this margin beyond the span nobody holds it.
constexpr double LOOK_SPAN_MARGIN = 0.25;

} // namespace

blinkWinkG3Detection::blinkWinkG3Detection() : BufferedDetection(EPOCH_SECONDS, EPOCH_SECONDS) {
    setChannels({AF3, AF4, F7, F8});
}

blinkWinkG3Detection::~blinkWinkG3Detection() {
    m_model.reset();
}

Detection* blinkWinkG3Detection::clone() const {
    return new blinkWinkG3Detection();
}

void blinkWinkG3Detection::setDefaultParameters(ZuvProfile* profile) {
    writeDefaultParameters(profile, blinkWinkParameters().all());
}

int blinkWinkG3Detection::init() {
    const int buffered = BufferedDetection::init();
    if (buffered != 0)
        return buffered;
    if (!blinkWinkParameters().version.heldAtDefault(profile(), true))
        setDefaultParameters(profile());
    m_model = std::make_unique<BlinkModel>();
    return 0;
}

int blinkWinkG3Detection::stop() {
    m_model.reset();
    return 0;
}

void blinkWinkG3Detection::applyOptimization(OptimizationParam_s param) {
    enableWhile((param.faciorVitalBits & EYELID_BITS) != 0);
}

void blinkWinkG3Detection::clearOptimization() {
    enable();
}

int blinkWinkG3Detection::parameterSanityCheck(const std::string& key, const ZuvVariant&) {
    const BlinkWinkParameters& t = blinkWinkParameters();
    const bool reset = key == t.resetDetectionKey;
    if (!isEnabled() && (reset || key == t.blinkSensitivity.key() || key == t.leftWinkSensitivity.key() ||
                         key == t.rightWinkSensitivity.key())) {
        logMessage(LOG_ERROR,
                   "blinkWinkG3Detection:  parameterSanityCheck failed. Training while detection is "
                   "deactivated due to optimization.");
        return CHECK_DISABLED_BY_OPTIMIZATION;
    }
    if (reset)
        return this->reset() != 0 ? CHECK_RESET_FAILED : CHECK_HANDLED;
    return CHECK_ACCEPTED;
}

void blinkWinkG3Detection::writeClosedTime(double seconds) {
    ZuvProfile* p = profile();
    const std::string& key = blinkWinkParameters().closedTime.key();
    ZuvVariant* stored = p->get(key);
    if (stored && stored->type() == ZuvVariant::Type::Double)
        *stored = ZuvVariant(seconds);
    else
        p->set(key, new ZuvVariant(seconds));
}

void blinkWinkG3Detection::centreUnlessLookHeld(ZuvState* st, ZuvProfile* p) {
    const float shown = st->eyeLocX;
    if (shown == 0.0f) {
        m_lookShownFor = 0.0;
        return;
    }
    if (shown != m_lookShown)
        m_lookShownFor = 0.0;
    m_lookShown = shown;
    m_lookShownFor += EPOCH_SECONDS;
    // Without a span (no horizontal-eye detection) no look can be held.
    bool held = false;
    if (const ZuvVariant* stored = p->get(blinkWinkParameters().lookSpanKey)) {
        const ZuvVariant::Type type = stored->type();
        held = (type == ZuvVariant::Type::Double || type == ZuvVariant::Type::Int ||
                type == ZuvVariant::Type::Float) &&
               m_lookShownFor <= stored->toDouble() + LOOK_SPAN_MARGIN;
    }
    if (!held) {
        ZS_FaciorSetLookingCenter(st);
        m_lookShownFor = 0.0;
    }
}

int blinkWinkG3Detection::detect(Matrix<double>& segment, int index) {
    ZuvState* st = state();
    ZuvProfile* p = profile();
    if (index < 0 || !m_model || !st || !p)
        return 0;
    const BlinkWinkParameters& t = blinkWinkParameters();
    const double blinkHold = readParameter(t.blinkHoldTime);
    const double winkHold = readParameter(t.winkHoldTime);
    double closed = readParameter(t.closedTime);

    if (m_model->step(segment, st, p) != BlinkModel::NO_CODE)
        centreUnlessLookHeld(st, p);

    const bool blink = ZS_FaciorIsBlink(st) != 0;
    const bool wink = ZS_FaciorIsLeftWink(st) != 0 || ZS_FaciorIsRightWink(st) != 0;
    if (blink || wink) {
        if (blink)
            p->set(t.resetFromBlinkKey, new ZuvVariant(1));
        if ((blink && blinkHold < closed) || (wink && winkHold < closed)) {
            ZS_FaciorSetBothEyelids(st, 0.0f);
            closed = 0.0;
        } else {
            closed += EPOCH_SECONDS;
        }
    }
    writeClosedTime(closed);
    return 0;
}

} // namespace Zuvion
