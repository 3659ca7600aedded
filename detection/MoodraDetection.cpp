#include "detection/MoodraDetection.h"

#include "engine/session/ParameterRules.h"
#include "foundation/Log.h"
#include "foundation/ParameterKey.h"
#include "input/ChannelTypes.h"

namespace Zuvion {

int contactQualityEntry(int channel) {
    if (channel == O1)
        return 9;
    if (channel == O2)
        return 10;
    return channel + 2;
}

MoodraDetection::MoodraDetection(const MoodraIdentity& identity)
    : BufferedDetection(SEGMENT_SECONDS, SEGMENT_SECONDS), m_identity(identity),
      m_resetKey(parameterKey(std::string(identity.suiteWord) + "-" + RESET_DETECTION_NAME)) {}

int MoodraDetection::parameterSanityCheck(const std::string& key, const ZuvVariant&) {
    if (key != m_resetKey)
        return CHECK_ACCEPTED;
    if (!isEnabled()) {
        logMessage(
            LOG_ERROR,
            "%s:  parameterSanityCheck failed. Detection has been disabled due to optimization settings.",
            m_identity.className);
        return CHECK_DISABLED_BY_OPTIMIZATION;
    }
    return reset() != 0 ? CHECK_RESET_FAILED : CHECK_HANDLED;
}

void MoodraDetection::applyOptimization(OptimizationParam_s param) {
    enableWhile((param.moodraVitalBits & m_identity.vitalBit) != 0);
}

void MoodraDetection::clearOptimization() {
    enable();
}

int MoodraDetection::initBase(const DetectionParameter& version, bool asFloat) {
    const int buffered = BufferedDetection::init();
    if (buffered != 0)
        return buffered;
    m_warnedOnce.clear();
    if (!version.heldAtDefault(profile(), asFloat))
        setDefaultParameters(profile());
    return 0;
}

double MoodraDetection::readSecondsParameter(const DetectionParameter& parameter) {
    const double seconds = readParameter(parameter);
    const int rate = samplingRate();
    if (rate > 0 && seconds * rate >= 1.0)
        return seconds;
    warnOnce(parameter.key(), parameter.name() + " covers no sample at " + std::to_string(rate) +
                                  " samples a second; its default is used");
    return parameter.defaultValue();
}

void MoodraDetection::warnOnce(const std::string& key, const std::string& message) {
    if (m_warnedOnce.insert(key).second && logThreshold <= LOG_WARNING)
        logMessage(LOG_WARNING, "%s: %s", m_identity.className, message.c_str());
}

} // namespace Zuvion
