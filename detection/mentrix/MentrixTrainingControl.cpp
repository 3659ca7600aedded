// The training commands and neutral sampling of MentrixDetectionManagerG2:
// the two per-epoch state machines, the keys they lock and the reset of the
// training state.

#include "detection/mentrix/MentrixClassList.h"
#include "detection/mentrix/MentrixDetectionManagerG2.h"
#include "model/EngineEventTypes.h"
#include "foundation/Log.h"

#include <memory>

namespace Zuvion {

namespace {

// The keys that would change a running training.
const std::vector<const DetectionParameter*>& trainingKeys() {
    static const std::vector<const DetectionParameter*> keys = [] {
        const MentrixParameters& p = mentrixParameters();
        return std::vector<const DetectionParameter*>{
            &p.trainingAction,      &p.autoSamplingNeutral, &p.activeActions,
            &p.activationThreshold, &p.actionThreshold[0],  &p.actionThreshold[1],
            &p.actionThreshold[2],  &p.actionThreshold[3],  &p.rebuildSignature};
    }();
    return keys;
}

// The same without autoSamplingNeutral, so that sampling can always be stopped.
const std::vector<const DetectionParameter*>& samplingKeys() {
    static const std::vector<const DetectionParameter*> keys = [] {
        std::vector<const DetectionParameter*> k = trainingKeys();
        k.erase(k.begin() + 1);
        return k;
    }();
    return keys;
}

} // namespace

void MentrixDetectionManagerG2::setKeys(ZuvProfile& profile,
                                        const std::vector<const DetectionParameter*>& keys, bool locked) {
    for (const DetectionParameter* parameter : keys)
        if (locked)
            profile.lockKey(parameter->key());
        else
            profile.unlockKey(parameter->key());
}

void MentrixDetectionManagerG2::lockTrainingKeys(ZuvProfile& profile) {
    setKeys(profile, trainingKeys(), true);
}

void MentrixDetectionManagerG2::unlockTrainingControl(ZuvProfile& profile) {
    profile.unlockKey(mentrixParameters().trainingControl.key());
}

void MentrixDetectionManagerG2::unlockTrainingKeys(ZuvProfile& profile) {
    setKeys(profile, trainingKeys(), false);
    unlockTrainingControl(profile);
}

void MentrixDetectionManagerG2::lockSamplingKeys(ZuvProfile& profile) {
    setKeys(profile, samplingKeys(), true);
}

void MentrixDetectionManagerG2::unlockSamplingKeys(ZuvProfile& profile) {
    setKeys(profile, samplingKeys(), false);
}

void MentrixDetectionManagerG2::appendEpoch(const Matrix<double>& features, const Matrix<double>& timeStamp,
                                            std::size_t limit) {
    while (!m_featureBuffer.empty() && m_featureBuffer.size() >= limit) {
        m_featureBuffer.pop_front();
        m_timeStampBuffer.pop_front();
    }
    m_featureBuffer.push_back(features);
    m_timeStampBuffer.push_back(timeStamp);
}

void MentrixDetectionManagerG2::clearBuffers() {
    m_featureBuffer.clear();
    m_timeStampBuffer.clear();
}

void MentrixDetectionManagerG2::rebuildAndSave(ZuvProfile& profile, bool withNewEpochs) {
    // Either way the profile holds the classifier the detection now uses.
    if (!train(profile, {}, withNewEpochs, m_classifier))
        m_classifier.reset();
    if (!m_classifier.saveClassifier(&profile) && logThreshold <= LOG_ERROR)
        logMessage(LOG_ERROR, "%s", "MentrixDetectionManagerG2 : Error in saving classifier!");
    m_errorSetCache.clear();
}

void MentrixDetectionManagerG2::handleNeutralSampling(const Matrix<double>& features,
                                                      const Matrix<double>& timeStamp, bool valid,
                                                      ZuvProfile& profile, int& code) {
    const MentrixParameters& p = mentrixParameters();
    const int control = readInt(profile, p.trainingControl);
    int sampling = readInt(profile, p.autoSamplingNeutral);
    if (control == MTX_START && sampling == 1)
        sampling = 0; // a started training ends the sampling
    if (sampling == 1) {
        lockSamplingKeys(profile);
        m_neutralSampling = true;
        if (valid && !features.isEmpty())
            appendEpoch(features, timeStamp, NEUTRAL_SAMPLING_LIMIT);
        return;
    }
    if (sampling != 0 || !m_neutralSampling)
        return;

    m_neutralSampling = false;
    if (m_featureBuffer.size() >= m_minimumEpochs) {
        // The epochs are neutral's; a training started on this epoch keeps
        // the action it was started for.
        const ZuvVariant* stored = profile.get(p.trainingAction.key());
        std::unique_ptr<ZuvVariant> startedAction;
        if (control == MTX_START && stored)
            startedAction = std::make_unique<ZuvVariant>(*stored);
        storeInt(profile, p.trainingAction, MTX_NEUTRAL);
        rebuildAndSave(profile, true);
        if (startedAction)
            profile.set(p.trainingAction.key(), startedAction.release());
        updateTrainedActions(profile);
    }
    unlockSamplingKeys(profile);
    clearBuffers();
    code = ZE_MENTRIX_NEUTRAL_SAMPLING_COMPLETED;
    storeInt(profile, p.autoSamplingNeutral, 0);
}

void MentrixDetectionManagerG2::handleTrainingControl(const Matrix<double>& features,
                                                      const Matrix<double>& timeStamp, bool valid,
                                                      ZuvProfile& profile, bool& resetAfterwards, int& code) {
    resetAfterwards = false;
    switch (readInt(profile, mentrixParameters().trainingControl)) {
    case MTX_NONE:
        m_trainingInProgress = false;
        break;
    case MTX_START:
        collectTraining(features, timeStamp, valid, profile, resetAfterwards, code);
        break;
    case MTX_ACCEPT:
        acceptTraining(profile, resetAfterwards, code);
        break;
    case MTX_REJECT:
        unlockTrainingKeys(profile);
        code = ZE_MENTRIX_TRAINING_REJECTED;
        endTraining(resetAfterwards);
        break;
    case MTX_RESET:
        unlockTrainingKeys(profile);
        code = ZE_MENTRIX_TRAINING_RESET;
        endTraining(resetAfterwards);
        break;
    case MTX_ERASE:
        eraseTraining(profile, resetAfterwards, code);
        break;
    default:
        break;
    }
}

void MentrixDetectionManagerG2::collectTraining(const Matrix<double>& features,
                                                const Matrix<double>& timeStamp, bool valid,
                                                ZuvProfile& profile, bool& resetAfterwards, int& code) {
    const MentrixParameters& p = mentrixParameters();
    lockTrainingKeys(profile);
    // Empty features mean an invalid epoch (or none yet): no data time.
    if (!features.isEmpty() && m_signalStream)
        m_trainingSamples += static_cast<uint32_t>(m_signalStream->stepLength());
    m_trainingInProgress = true;
    if (!m_startReported) {
        code = ZE_MENTRIX_TRAINING_STARTED;
        m_startReported = true;
    }

    double wall = 0.0;
    if (!m_trainingStartMs)
        m_trainingStartMs = m_clock.nowMs();
    else
        wall = static_cast<double>(m_clock.nowMs() - *m_trainingStartMs) / 1000.0;
    const double start = static_cast<float>(read(profile, p.trainingStartInSec));
    const double length = static_cast<float>(read(profile, p.trainingTimeInSec));
    const double data = m_samplingRate > 0 ? static_cast<double>(m_trainingSamples) / m_samplingRate : 0.0;
    const double wallLimit = length + TRAINING_WALL_MARGIN_SECONDS;

    if (start < data && data <= length && wallLimit > wall) {
        if (valid && !features.isEmpty())
            appendEpoch(features, timeStamp, m_maximumEpochs);
        return;
    }
    if (data <= start && wall < wallLimit)
        return; // the first second of valid data is not collected

    const bool enough = m_featureBuffer.size() >= m_minimumEpochs;
    if (!m_resultReported) {
        code = enough ? ZE_MENTRIX_TRAINING_SUCCEEDED : ZE_MENTRIX_TRAINING_FAILED;
        m_resultReported = true;
    }
    if (enough) {
        unlockTrainingControl(profile); // the rest stays locked until accept or reject
    } else {
        unlockTrainingKeys(profile);
        resetAfterwards = true;
    }
}

void MentrixDetectionManagerG2::acceptTraining(ZuvProfile& profile, bool& resetAfterwards, int& code) {
    const int action = readInt(profile, mentrixParameters().trainingAction);
    if (m_featureBuffer.size() < m_minimumEpochs || !isClassOf(action, classList(profile))) {
        // Nothing is learnt; the user hears of it as of a training that ended
        // with too few epochs, and resetTraining unlocks the keys.
        code = ZE_MENTRIX_TRAINING_FAILED;
        resetAfterwards = true;
        return;
    }
    rebuildAndSave(profile, true);
    updateTrainedActions(profile);
    unlockTrainingKeys(profile);
    code = ZE_MENTRIX_TRAINING_COMPLETED;
    endTraining(resetAfterwards);
}

void MentrixDetectionManagerG2::endTraining(bool& resetAfterwards) {
    resetAfterwards = true;
    m_trainingInProgress = false;
    m_trainingStartMs.reset();
}

void MentrixDetectionManagerG2::eraseTraining(ZuvProfile& profile, bool& resetAfterwards, int& code) {
    const int action = readInt(profile, mentrixParameters().trainingAction);
    m_database.clearClassesData(profile, {action});
    if (logThreshold <= LOG_DEBUG)
        logMessage(LOG_DEBUG, "MentrixDetectionManagerG2 : type %d data removed", action);
    if (m_signatureCache.isEnabled()) {
        if (logThreshold <= LOG_DEBUG)
            logMessage(LOG_DEBUG, "%s", "MentrixDetectionManagerG2 : Clearing dirty classifier...");
        m_signatureCache.removeClass(action);
    }
    rebuildAndSave(profile, false);
    updateTrainedActions(profile);
    code = ZE_MENTRIX_TRAINING_DATA_ERASED;
    resetAfterwards = true;
    m_trainingInProgress = false;
}

void MentrixDetectionManagerG2::resetTraining(ZuvProfile& profile) {
    const MentrixParameters& p = mentrixParameters();
    clearBuffers();
    m_trainingStartMs.reset();
    m_trainingSamples = 0;
    m_trainingInProgress = false;
    m_startReported = false;
    m_resultReported = false;
    m_neutralSampling = false;
    // Nothing may stay locked once no training or sampling runs; the
    // sampling keys are among the training keys.
    unlockTrainingKeys(profile);
    storeInt(profile, p.autoSamplingNeutral, 0);
    storeInt(profile, p.trainingAction, MTX_NEUTRAL);
    storeInt(profile, p.trainingControl, MTX_NONE);
}

} // namespace Zuvion
