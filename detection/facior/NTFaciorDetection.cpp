#include "detection/facior/NTFaciorDetection.h"

#include "detection/facior/FaciorClasses.h"
#include "detection/facior/NTFaciorDatabase.h"
#include "detection/facior/NTFaciorParameters.h"
#include "model/ZuvProfile.h"
#include "engine/session/UserSession.h"
#include "foundation/Log.h"

#include <algorithm>

namespace Zuvion {

namespace {

// The Facior bits of the trained expressions: eyebrow 32 ... smirk right 2048.
constexpr uint32_t TRAINED_EXPRESSION_BITS = 0xFE0;
// The answer to a value this detection refuses.
constexpr int CHECK_INVALID_VALUE = 0x302;

const char* const CONTROL_NAMES[] = {"FCR_NONE",   "FCR_START", "FCR_ACCEPT",
                                     "FCR_REJECT", "FCR_ERASE", "FCR_RESET"};

void logRefusal(const char* text) {
    if (logThreshold <= LOG_ERROR)
        logMessage(LOG_ERROR, "%s", text);
}

void logUnexpectedControl(int control) {
    if (logThreshold <= LOG_ERROR)
        logMessage(LOG_ERROR, "%s %s",
                   "NTFaciorDetection: parameterSanityCheck failed.  Unexpected training control flag:",
                   CONTROL_NAMES[control]);
}

} // namespace

NTFaciorDetection::NTFaciorDetection(MillisecondClock& clock)
    : BufferedDetection(static_cast<float>(NTFaciorDetectionManager::EPOCH_SECONDS),
                        static_cast<float>(NTFaciorDetectionManager::STEP_SECONDS)),
      m_clock(&clock), m_manager(clock) {
    setManagerChannels({FACIOR_CHANNELS.begin(), FACIOR_CHANNELS.end()});
}

Detection* NTFaciorDetection::clone() const {
    return new NTFaciorDetection(*m_clock);
}

void NTFaciorDetection::setManagerChannels(const std::vector<int>& channels) {
    setChannels(channels);
    m_manager.setChannels(channels);
}

void NTFaciorDetection::setDefaultParameters(ZuvProfile* profile) {
    if (!profile)
        return;
    writeDefaultParameters(profile, ntFaciorParameters().defaults);
    for (int i = 0; i < FACIOR_CLASS_COUNT; ++i) {
        profile->set(trainingDataKey(i), new ZuvVariant(emptyMatrix()));
        profile->set(trainingTimestampKey(i), new ZuvVariant(emptyMatrix()));
    }
}

int NTFaciorDetection::init() {
    const int buffered = BufferedDetection::init();
    if (buffered != 0)
        return buffered;
    ZuvProfile* p = profile();
    if (!p)
        return 1;
    const ZuvVariant* version = p->get(ntFaciorParameters().version.key());
    if (!version || version->toInt() != NTFACIOR_VERSION)
        setDefaultParameters(p);
    m_manager.setup(static_cast<unsigned>(samplingRate()), *p, engine());
    return 0;
}

int NTFaciorDetection::stop() {
    if (ZuvProfile* p = profile())
        m_manager.resetTrainingState(*p);
    return 0;
}

int NTFaciorDetection::detect(Matrix<double>& segment, int index) {
    if (index == SEGMENT_DISABLED)
        return 0;
    ZuvProfile* p = profile();
    UserSession* s = session();
    if (p && s)
        m_manager.processEpoch(segment, *p, *s->state(), s->userId());
    return 0;
}

void NTFaciorDetection::applyOptimization(OptimizationParam_s param) {
    enableWhile((param.faciorVitalBits & TRAINED_EXPRESSION_BITS) != 0);
}

void NTFaciorDetection::clearOptimization() {
    enable();
}

int NTFaciorDetection::parameterSanityCheck(const std::string& key, const ZuvVariant& value) {
    const NTFaciorParameters& parameters = ntFaciorParameters();
    if (!isEnabled() && std::find(parameters.guardedKeys.begin(), parameters.guardedKeys.end(), key) !=
                            parameters.guardedKeys.end()) {
        logRefusal("NTFaciorDetction:  parameterSanityCheck failed. Training while detection is deactivated "
                   "due to optimization.");
        return CHECK_DISABLED_BY_OPTIMIZATION;
    }
    if (key == parameters.trainingControl.key())
        return checkTrainingControl(value);
    if (key == parameters.trainingExpression.key()) {
        if (faciorClassIndexOf(value.toInt()) >= 0)
            return CHECK_ACCEPTED;
        logRefusal("NTFaciorDetection:  parameterSanityCheck failed. Expression not valid for training.");
        return CHECK_INVALID_VALUE;
    }
    if (key == parameters.resetDetectionKey)
        return reset() != 0 ? CHECK_RESET_FAILED : CHECK_HANDLED;
    return CHECK_ACCEPTED;
}

int NTFaciorDetection::checkTrainingControl(const ZuvVariant& value) {
    const NTFaciorParameters& parameters = ntFaciorParameters();
    const int control = value.toInt();
    const bool running = readIntParameter(parameters.trainingControl) == FCR_START;
    switch (control) {
    case FCR_NONE:
    case FCR_START:
        if (running) {
            logUnexpectedControl(control);
            return CHECK_INVALID_VALUE;
        }
        if (control == FCR_START && faciorClassIndexOf(readIntParameter(parameters.trainingExpression)) < 0) {
            logRefusal("NTFaciorDetction:  parameterSanityCheck failed. Unknown expression.");
            return CHECK_INVALID_VALUE;
        }
        return CHECK_ACCEPTED;
    case FCR_ACCEPT:
    case FCR_REJECT:
        if (running)
            return CHECK_ACCEPTED;
        logUnexpectedControl(control);
        return CHECK_INVALID_VALUE;
    case FCR_ERASE:
        if (readIntParameter(parameters.trainingControl) != FCR_NONE)
            logUnexpectedControl(control);
        return CHECK_ACCEPTED;
    case FCR_RESET:
        return CHECK_ACCEPTED;
    default:
        logRefusal("NTFaciorDetction:  parameterSanityCheck failed. Unknown training control parameter.");
        return CHECK_INVALID_VALUE;
    }
}

} // namespace Zuvion
