#include "detection/mentrix/MentrixDetectionG2.h"

#include "detection/mentrix/MentrixClassList.h"
#include "detection/mentrix/MentrixGaussianDatabase.h"
#include "detection/mentrix/MentrixParameters.h"
#include "engine/session/ParameterRules.h"
#include "engine/session/UserSession.h"
#include "foundation/Log.h"
#include "foundation/ParameterKey.h"
#include "input/ChannelTypes.h"

#include <algorithm>
#include <bitset>

namespace Zuvion {

namespace {

constexpr const char* FAILED = "MentrixDetectionG2: parameterSanityCheck failed.";

const std::string& resetKey() {
    static const std::string key = parameterKey(std::string("mentrix-") + RESET_DETECTION_NAME);
    return key;
}

// The keys a detection disabled by optimization refuses: those that would
// train it or change what it reports.
bool isTrainingKey(const std::string& key) {
    static const std::vector<std::string> keys = [] {
        const MentrixParameters& p = mentrixParameters();
        std::vector<std::string> k;
        for (const DetectionParameter* parameter :
             {&p.trainingAction, &p.trainingControl, &p.activeActions, &p.activationThreshold,
              &p.actionThreshold[0], &p.actionThreshold[1], &p.actionThreshold[2], &p.actionThreshold[3],
              &p.rebuildSignature, &p.autoSamplingNeutral})
            k.push_back(parameter->key());
        k.push_back(resetKey());
        return k;
    }();
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

const char* controlName(unsigned int control) {
    static const char* const NAMES[] = {"MTX_NONE", "MTX_START", "MTX_ACCEPT", "MTX_REJECT", "MTX_ERASE"};
    return control < 5 ? NAMES[control] : "";
}

} // namespace

const std::vector<int>& MentrixDetectionG2::channels16() {
    static const std::vector<int> channels = {FP1, AF3, F7, F3,  FC5, T7, P7,  O1,
                                              O2,  P8,  T8, FC6, F4,  F8, AF4, FP2};
    return channels;
}

const std::vector<int>& MentrixDetectionG2::channels14() {
    static const std::vector<int> channels = {AF3, F7, F3, FC5, T7, P7, O1, O2, P8, T8, FC6, F4, F8, AF4};
    return channels;
}

MentrixDetectionG2::MentrixDetectionG2(const HardwareConfig& hardware, MillisecondClock& clock)
    : BufferedDetection(EPOCH_SECONDS, EPOCH_SECONDS), m_hardware(hardware), m_clock(clock),
      m_manager(hardware, clock) {
    useChannels(channels16());
}

MentrixDetectionG2::~MentrixDetectionG2() = default;

void MentrixDetectionG2::useChannels(const std::vector<int>& channels) {
    setChannels(channels);
    m_manager.setChannels(channels);
}

bool MentrixDetectionG2::isTrainable() const {
    return true;
}

Detection* MentrixDetectionG2::clone() const {
    return new MentrixDetectionG2(m_hardware, m_clock);
}

int MentrixDetectionG2::init() {
    const int buffered = BufferedDetection::init();
    if (buffered != 0)
        return buffered;
    ZuvProfile* p = profile();
    if (!p)
        return 1;
    if (!mentrixParameters().version.heldAtDefault(p, true))
        setDefaultParameters(p);
    m_manager.init(*p, engine(), static_cast<unsigned int>(std::max(0, samplingRate())));
    return 0;
}

int MentrixDetectionG2::stop() {
    const int stopped = BufferedDetection::stop();
    if (stopped != 0)
        return stopped;
    if (ZuvProfile* p = profile())
        m_manager.stop(*p);
    return 0;
}

int MentrixDetectionG2::detect(Matrix<double>& epoch, int index) {
    if (index == SEGMENT_DISABLED)
        return 0;
    ZuvProfile* p = profile();
    if (!p)
        return 0;
    m_manager.process(epoch, *p, state(), session()->userId());
    return 0;
}

void MentrixDetectionG2::setDefaultParameters(ZuvProfile* profile) {
    if (!profile)
        return;
    std::vector<int> codes;
    for (int bit = 0; bit < MENTRIX_ACTION_CODES; ++bit)
        codes.push_back(1 << bit);
    MentrixGaussianDatabase().clearClassesData(*profile, codes);
    // A classifier of the erased data would go on reporting actions that no
    // longer have any training; an untrained one is stored in its place.
    MentrixClassifierG2().saveClassifier(profile);
    writeMentrixDefaults(*profile);
}

void MentrixDetectionG2::applyOptimization(OptimizationParam_s setting) {
    enableWhile((setting.mentrixVitalBits & ACTION_BITS) != 0);
}

void MentrixDetectionG2::clearOptimization() {
    enable();
}

void MentrixDetectionG2::refuse(const std::string& reason) {
    if (logThreshold <= LOG_WARNING)
        logMessage(LOG_WARNING, "%s %s", FAILED, reason.c_str());
}

int MentrixDetectionG2::parameterSanityCheck(const std::string& key, const ZuvVariant& value) {
    const MentrixParameters& p = mentrixParameters();
    if (!isEnabled() && isTrainingKey(key)) {
        if (logThreshold <= LOG_ERROR)
            logMessage(LOG_ERROR, "%s %s", "MentrixDetectionG2:  parameterSanityCheck failed.",
                       "Training while detection is deactivated due to optimization.");
        return CHECK_DISABLED_BY_OPTIMIZATION;
    }
    if (key == p.activeActions.key())
        return checkActiveActions(value);
    if (key == p.trainingControl.key())
        return checkTrainingControl(value);
    if (key == p.enableCachedClassifiers.key()) {
        const double on = value.toDouble();
        return on == 0.0 || on == 1.0 ? CHECK_ACCEPTED : CHECK_CACHE_SWITCH;
    }
    if (key == p.maxCachedClassifiers.key())
        return value.toDouble() < 0.0 ? CHECK_NEGATIVE_CACHE_SIZE : CHECK_ACCEPTED;
    if (key == resetKey())
        return reset() != 0 ? CHECK_RESET_FAILED : CHECK_HANDLED;
    return CHECK_ACCEPTED;
}

int MentrixDetectionG2::checkActiveActions(const ZuvVariant& value) {
    const auto mask = static_cast<unsigned int>(value.toInt());
    if ((mask & ~ACTION_BITS) != 0) {
        refuse("Invalid active action(s).");
        return CHECK_ACTIVE_ACTIONS;
    }
    const int maximum = readIntParameter(mentrixParameters().maxActiveActions);
    if (static_cast<int>(std::bitset<32>(mask).count()) > maximum) {
        refuse("Max active actions reached.");
        return CHECK_TOO_MANY_ACTIONS;
    }
    return CHECK_ACCEPTED;
}

int MentrixDetectionG2::checkTrainingControl(const ZuvVariant& value) {
    const MentrixParameters& p = mentrixParameters();
    const auto control = static_cast<unsigned int>(value.toInt());
    const int current = readIntParameter(p.trainingControl);
    bool allowed = false;
    switch (control) {
    case MTX_NONE:
    case MTX_START:
        allowed = current != MTX_START;
        break;
    case MTX_ACCEPT:
    case MTX_REJECT:
        allowed = current == MTX_START;
        break;
    case MTX_ERASE:
        allowed = current == MTX_NONE;
        break;
    case MTX_RESET:
        return CHECK_ACCEPTED;
    default:
        refuse("Unknown training control parameter.");
        return CHECK_TRAINING_CONTROL;
    }
    if (!allowed) {
        refuse(std::string("Unexpected training control flag: ") + controlName(control));
        return CHECK_TRAINING_CONTROL;
    }
    if (control == MTX_START) {
        // Only a class of the class list has training data to join; a
        // mask of several bits would train none of them.
        const int action = readIntParameter(p.trainingAction);
        const std::vector<int> classes = activeClassList(readIntParameter(p.activeActions));
        if (std::find(classes.begin(), classes.end(), action) == classes.end()) {
            refuse("Unexpected training action: " + std::to_string(action));
            return CHECK_TRAINING_ACTION;
        }
    }
    return CHECK_ACCEPTED;
}

MentrixDetectionG2_Velcor::MentrixDetectionG2_Velcor(const HardwareConfig& hardware, MillisecondClock& clock)
    : MentrixDetectionG2(hardware, clock) {
    useChannels(channels14());
}

MentrixDetectionG2_Velcor::~MentrixDetectionG2_Velcor() = default;

Detection* MentrixDetectionG2_Velcor::clone() const {
    return new MentrixDetectionG2_Velcor(hardware(), clock());
}

} // namespace Zuvion
