#include "detection/facior/NTFaciorDetectionManager.h"

#include "detection/facior/FaciorClasses.h"
#include "detection/facior/FaciorFeatures.h"
#include "detection/facior/FaciorTraining.h"
#include "detection/facior/NTFaciorParameters.h"
#include "engine/session/ZuvEngineInterface.h"
#include "foundation/Log.h"
#include "model/EngineEventTypes.h"
#include "model/ZuvEngineEvent.h"
#include "model/ZuvProfile.h"
#include "model/state/ZuvState.h"

#include <cmath>
#include <ctime>
#include <memory>

namespace Zuvion {

namespace {

// Made once: the sensitivities are read at every epoch.
const std::string& owner() {
    static const std::string name = "NTFaciorDetectionManager";
    return name;
}

void logAt(int level, const char* text) {
    if (logThreshold <= level)
        logMessage(level, "%s", text);
}

const NTFaciorParameters& P() {
    return ntFaciorParameters();
}

} // namespace

NTFaciorDetectionManager::NTFaciorDetectionManager(MillisecondClock& clock) : m_clock(&clock) {
    m_universalClassifier.buildUniversal();
    m_database.maxEpochs = MAX_EPOCHS;
}

int NTFaciorDetectionManager::readInt(ZuvProfile& profile, const DetectionParameter& parameter) {
    return m_reader.readInt(&profile, parameter, owner());
}

void NTFaciorDetectionManager::writeInt(ZuvProfile& profile, const DetectionParameter& parameter,
                                        int value) const {
    profile.set(parameter.key(), new ZuvVariant(value));
}

double NTFaciorDetectionManager::sensitivity(ZuvProfile& profile, int classIndex) {
    return m_reader.read(&profile, P().sensitivities[static_cast<std::size_t>(classIndex)], owner()) / 1000.0;
}

void NTFaciorDetectionManager::useUniversal() {
    m_universalClassifier.buildUniversal();
    m_universalInUse = true;
}

void NTFaciorDetectionManager::setup(unsigned samplingRate, ZuvProfile& profile, ZuvEngineInterface* engine) {
    m_engine = engine;
    m_samplingRate = samplingRate;
    m_decision.initialise();
    m_database.maxEpochs = MAX_EPOCHS;
    m_reader.forgetWarnings();

    updateTrainedActions(profile);
    logAt(LOG_INFO, "NTFaciorDetectionManager : Loading classifier...");
    if (readInt(profile, P().useUniversalSig) != 0) {
        useUniversal();
    } else {
        if (m_trainedClassifier.load(profile))
            m_universalInUse = false;
        else if (NTFaciorClassifier::isStoredIn(profile))
            logAt(LOG_ERROR, "NTFaciorDetectionManager : Error in loading classifier!");
        else
            logAt(LOG_INFO, "NTFaciorDetectionManager : No classifier stored yet.");
        // An erase does not save the model; this brings the stored model in
        // line with the stored rows again.
        logAt(LOG_INFO, "NTFaciorDetectionManager : Building classifier...");
        if (rebuildTrained(profile, false)) {
            logAt(LOG_INFO, "NTFaciorDetectionManager : Classifier built.");
            m_universalInUse = false;
            saveTrained(profile);
        } else {
            logAt(
                LOG_INFO,
                "NTFaciorDetectionManager : Classifier cannot be built - switching to universal signature.");
            useUniversal();
            writeInt(profile, P().useUniversalSig, 1);
            writeInt(profile, P().trainedSigEnabled, 0);
        }
    }
    resetTrainingState(profile);
}

void NTFaciorDetectionManager::followSignatureChoice(ZuvProfile& profile) {
    const bool universal = readInt(profile, P().useUniversalSig) != 0;
    if (universal == m_universalInUse)
        return;
    if (universal)
        useUniversal();
    else if (readInt(profile, P().trainedSigEnabled) != 0 && m_trainedClassifier.load(profile))
        m_universalInUse = false;
    // Otherwise the universal signature stays; the switch is tried again
    // next epoch.
}

void NTFaciorDetectionManager::processEpoch(const Matrix<double>& epoch, ZuvProfile& profile, ZuvState& state,
                                            int userId) {
    state.isUpperFaceActive = 1;
    state.isLowerFaceActive = 1;
    if (m_samplingRate == 0)
        return; // not set up: nothing to time or classify
    followSignatureChoice(profile);

    const bool hasEpoch = !epoch.isEmpty();
    const double epochSeconds = hasEpoch ? static_cast<double>(epoch.cols()) / m_samplingRate : 0.0;
    Matrix<double> features, timestamp;
    if (hasEpoch) {
        features = extractFeatures(epoch);
        timestamp = Matrix<double>(1, 1);
        timestamp[0] = static_cast<double>(std::time(nullptr));
    }

    const TrainingOutcome outcome = trainingStep(features, timestamp, profile, epochSeconds);

    if (hasEpoch) {
        for (int i = 0; i < FACIOR_CLASS_COUNT; ++i)
            m_decision.sensitivities[static_cast<unsigned>(i)] = sensitivity(profile, i);
        // A row with a non-finite value is not classified: the fields keep
        // what the last finite row reported.
        if (classifyExpressions(currentClassifier(), m_decision, features, m_expressions)) {
            state.upperFaceType = m_expressions.upperAction;
            state.upperFacePower = static_cast<float>(m_expressions.upperPower);
            state.lowerFaceType = m_expressions.lowerAction;
            state.lowerFacePower = static_cast<float>(m_expressions.lowerPower);
        }
    }

    if (outcome.event != ZE_FACIOR_NO_EVENT)
        postEvent(userId, outcome.event);
    if (outcome.reset)
        resetTrainingState(profile);
}

NTFaciorDetectionManager::TrainingOutcome
NTFaciorDetectionManager::trainingStep(const Matrix<double>& features, const Matrix<double>& timestamp,
                                       ZuvProfile& profile, double epochSeconds) {
    switch (readInt(profile, P().trainingControl)) {
    case FCR_START:
        return startStep(features, timestamp, profile, epochSeconds);
    case FCR_ACCEPT:
        return acceptStep(profile);
    case FCR_REJECT:
        return {ZE_FACIOR_TRAINING_REJECTED, true};
    case FCR_ERASE:
        return eraseStep(profile);
    case FCR_RESET:
        return {ZE_FACIOR_TRAINING_RESET, true};
    default:
        return {};
    }
}

NTFaciorDetectionManager::TrainingOutcome NTFaciorDetectionManager::startStep(const Matrix<double>& features,
                                                                              const Matrix<double>& timestamp,
                                                                              ZuvProfile& profile,
                                                                              double epochSeconds) {
    TrainingOutcome outcome;
    lockTrainingKeys(profile);
    const unsigned rate = m_samplingRate;
    const unsigned stepSamples = static_cast<unsigned>(std::floor(rate * STEP_SECONDS));
    const unsigned epochSamples = static_cast<unsigned>(std::floor(rate * EPOCH_SECONDS));
    if (!features.isEmpty())
        m_collectedSamples += stepSamples;
    const double dataSeconds = static_cast<double>(m_collectedSamples) / rate;
    const double collectionStart = static_cast<double>(2 * rate + stepSamples + epochSamples) / rate;
    const double wall = wallSeconds();

    if (dataSeconds >= START_SECONDS && dataSeconds <= END_SECONDS && wall < WALL_LIMIT_SECONDS) {
        if (!m_startedPosted) {
            outcome.event = ZE_FACIOR_TRAINING_STARTED;
            m_startedPosted = true;
        }
        if (!m_runStartMs)
            m_runStartMs = m_clock->nowMs();
        // A row with a non-finite value counts as data seen but could never
        // be trained on.
        if (dataSeconds >= collectionStart && !features.isEmpty() && epochSeconds == EPOCH_SECONDS &&
            allFinite(features)) {
            if (m_trainingFeatures.size() >= MAX_EPOCHS) {
                m_trainingFeatures.erase(m_trainingFeatures.begin());
                m_trainingTimestamps.erase(m_trainingTimestamps.begin());
            }
            m_trainingFeatures.push_back(features);
            m_trainingTimestamps.push_back(timestamp);
        }
    } else if (dataSeconds > END_SECONDS || wall >= WALL_LIMIT_SECONDS) {
        const bool enough = m_trainingFeatures.size() >= MIN_EPOCHS;
        if (!m_endedPosted) {
            outcome.event = enough ? ZE_FACIOR_TRAINING_SUCCEEDED : ZE_FACIOR_TRAINING_FAILED;
            m_endedPosted = true;
        }
        // With enough rows the run waits for FCR_ACCEPT or FCR_REJECT.
        outcome.reset = !enough;
    }
    return outcome;
}

NTFaciorDetectionManager::TrainingOutcome NTFaciorDetectionManager::acceptStep(ZuvProfile& profile) {
    // Too few rows: the caller learns that the run failed (the reset then
    // unlocks the keys) rather than hearing nothing.
    if (m_trainingFeatures.size() < MIN_EPOCHS)
        return {ZE_FACIOR_TRAINING_FAILED, true};
    const bool trained = rebuildTrained(profile, true);
    updateTrainedActions(profile);
    if (trained) {
        writeInt(profile, P().trainedSigEnabled, 1);
        // Saving writes "useUniversalSig" 0: the next epoch switches to the
        // new model. When the trained one is current it was retrained in place.
        saveTrained(profile);
    }
    // Completed also when the model could not be trained (neutral alone is
    // the normal first step): the rows are stored either way.
    return {ZE_FACIOR_TRAINING_COMPLETED, true};
}

NTFaciorDetectionManager::TrainingOutcome NTFaciorDetectionManager::eraseStep(ZuvProfile& profile) {
    const int erased = faciorClassIndexOf(readInt(profile, P().trainingExpression));
    m_database.clearClassesData(profile, {erased});
    updateTrainedActions(profile);
    // The rebuilt model is not saved; the next set-up rebuilds and saves it.
    if (!rebuildTrained(profile, false)) {
        useUniversal();
        writeInt(profile, P().useUniversalSig, 1);
        writeInt(profile, P().trainedSigEnabled, 0);
    }
    return {ZE_FACIOR_TRAINING_DATA_ERASED, true};
}

bool NTFaciorDetectionManager::rebuildTrained(ZuvProfile& profile, bool withNewData) {
    // A numeric failure of the training counts as a model that cannot be
    // trained; passed on, it would leave the run's control set and fail
    // again at every epoch.
    try {
        return buildClassifier(profile, m_database, withNewData, m_trainingFeatures, m_trainingTimestamps,
                               m_trainedClassifier);
    } catch (const std::exception& e) {
        logException(e, "NTFaciorDetectionManager::buildClassifier");
        return false;
    }
}

void NTFaciorDetectionManager::saveTrained(ZuvProfile& profile) const {
    if (!m_trainedClassifier.save(profile))
        logAt(LOG_ERROR, "NTFaciorDetectionManager : Error in saving classifier!");
}

double NTFaciorDetectionManager::wallSeconds() const {
    return m_runStartMs ? static_cast<double>(m_clock->nowMs() - *m_runStartMs) / 1000.0 : 0.0;
}

void NTFaciorDetectionManager::resetTrainingState(ZuvProfile& profile) {
    m_trainingFeatures.clear();
    m_trainingTimestamps.clear();
    m_collectedSamples = 0;
    m_startedPosted = false;
    m_endedPosted = false;
    m_runStartMs.reset();
    // Whatever ended the run (an accept, an erase, a stop), no training key
    // may stay locked with no run left to unlock it.
    unlockTrainingKeys(profile);
    writeInt(profile, P().trainingExpression, FACIOR_NEUTRAL);
    writeInt(profile, P().trainingControl, FCR_NONE);
}

void NTFaciorDetectionManager::updateTrainedActions(ZuvProfile& profile) {
    const std::vector<int> trainable(FACIOR_TRAINABLE_CLASSES.begin(), FACIOR_TRAINABLE_CLASSES.end());
    std::vector<Matrix<double>> data, stamps;
    m_database.loadClassesData(profile, trainable, data, stamps);
    int mask = 0, trainedClasses = 0;
    for (std::size_t i = 0; i < trainable.size() && i < data.size(); ++i)
        if (!data[i].isEmpty()) {
            mask |= faciorClassCode(trainable[i]);
            ++trainedClasses;
        }
    writeInt(profile, P().trainedActions, mask);
    writeInt(profile, P().trainedSigEnabled, (mask & FACIOR_NEUTRAL) != 0 && trainedClasses > 1 ? 1 : 0);
}

void NTFaciorDetectionManager::postEvent(int userId, int code) {
    if (!m_engine)
        return;
    auto event = std::make_unique<ZuvEngineEvent>();
    event->setFaciorEvent(static_cast<unsigned int>(userId), code);
    m_engine->pushOutputEvent(event.release());
}

void NTFaciorDetectionManager::lockTrainingKeys(ZuvProfile& profile) const {
    for (const std::string& key : P().trainingKeys)
        profile.lockKey(key);
}

void NTFaciorDetectionManager::unlockTrainingKeys(ZuvProfile& profile) const {
    for (const std::string& key : P().trainingKeys)
        profile.unlockKey(key);
}

} // namespace Zuvion
