// The bridge's suite wrappers and the optimization operations.

#include "controlpanel/bridge/ZuvEngineWidget.h"

namespace Zuvion {

namespace {

unsigned int userOf(int headsetID) {
    return static_cast<unsigned int>(headsetID);
}

// Reads into a value of the engine's type and writes the caller's output,
// converted, only when the engine said 0.
template <typename Raw, typename Out, typename Read> bool readInto(Out* out, Read read) {
    if (!out)
        return false;
    Raw raw{};
    if (read(&raw) != ZE_SUCCESS)
        return false;
    *out = static_cast<Out>(raw);
    return true;
}

// The markers a training control leaves: the start brings two events, the
// other controls one.
int trainingMarks(int control) {
    if (control == 1)
        return 2;
    return control >= 2 && control <= 5 ? 1 : 0;
}

} // namespace

bool ZuvEngineWidget::changeDone(int code, int headsetID, int mentrixMarks, int faciorMarks) {
    if (code != ZE_SUCCESS)
        return false;
    if (mentrixMarks > 0)
        addPendingMentrixEvents(headsetID, mentrixMarks);
    if (faciorMarks > 0)
        addPendingFaciorEvents(headsetID, faciorMarks);
    emit internalStateChanged(headsetID);
    return true;
}

// ---- Facior ----

bool ZuvEngineWidget::faciorSetThreshold(int headsetID, int expression, int thresholdKind, int value) {
    return changeDone(m_api.faciorSetThreshold(userOf(headsetID), expression, thresholdKind, value),
                      headsetID);
}

bool ZuvEngineWidget::faciorGetThreshold(int headsetID, int expression, int thresholdKind, int* value) {
    return readInto<int>(value, [&](int* raw) {
        return m_api.faciorGetThreshold(userOf(headsetID), expression, thresholdKind, raw);
    });
}

bool ZuvEngineWidget::faciorSetTrainingAction(int headsetID, int expression) {
    return changeDone(m_api.faciorSetTrainingAction(userOf(headsetID), expression), headsetID);
}

bool ZuvEngineWidget::faciorSetTrainingControl(int headsetID, int control) {
    return changeDone(m_api.faciorSetTrainingControl(userOf(headsetID), control), headsetID, 0,
                      trainingMarks(control));
}

bool ZuvEngineWidget::faciorSetSignatureType(int headsetID, int type) {
    return changeDone(m_api.faciorSetSignatureType(userOf(headsetID), type), headsetID);
}

bool ZuvEngineWidget::faciorGetTrainedSignatureAvailable(int headsetID, int* available) {
    return readInto<int>(available, [&](int* raw) {
        return m_api.faciorGetTrainedSignatureAvailable(userOf(headsetID), raw);
    });
}

bool ZuvEngineWidget::faciorGetSignatureType(int headsetID, int* type) {
    return readInto<int>(type,
                         [&](int* raw) { return m_api.faciorGetSignatureType(userOf(headsetID), raw); });
}

bool ZuvEngineWidget::faciorGetTrainedSignatureActions(int headsetID, int* mask) {
    return readInto<unsigned int>(mask, [&](unsigned int* raw) {
        return m_api.faciorGetTrainedSignatureActions(userOf(headsetID), raw);
    });
}

bool ZuvEngineWidget::faciorGetTrainingTime(int headsetID, int* milliseconds) {
    return readInto<unsigned int>(
        milliseconds, [&](unsigned int* raw) { return m_api.faciorGetTrainingTime(userOf(headsetID), raw); });
}

// ---- Mentrix ----

bool ZuvEngineWidget::mentrixStartSamplingNeutral(int headsetID) {
    return changeDone(m_api.mentrixStartSamplingNeutral(userOf(headsetID)), headsetID);
}

bool ZuvEngineWidget::mentrixStopSamplingNeutral(int headsetID) {
    return changeDone(m_api.mentrixStopSamplingNeutral(userOf(headsetID)), headsetID, 1);
}

bool ZuvEngineWidget::mentrixSetTrainingAction(int headsetID, int action) {
    return changeDone(m_api.mentrixSetTrainingAction(userOf(headsetID), action), headsetID);
}

bool ZuvEngineWidget::mentrixSetTrainingControl(int headsetID, int control) {
    return changeDone(m_api.mentrixSetTrainingControl(userOf(headsetID), control), headsetID,
                      trainingMarks(control));
}

int ZuvEngineWidget::mentrixSetActiveActions(int headsetID, int mask) {
    const int code = m_api.mentrixSetActiveActions(userOf(headsetID), static_cast<unsigned int>(mask));
    changeDone(code, headsetID, 1);
    return code;
}

bool ZuvEngineWidget::mentrixSetActivationLevel(int headsetID, int level) {
    return changeDone(m_api.mentrixSetActivationLevel(userOf(headsetID), level), headsetID);
}

bool ZuvEngineWidget::mentrixSetActionSensitivity(int headsetID, int action1, int action2, int action3,
                                                  int action4) {
    return changeDone(
        m_api.mentrixSetActionSensitivity(userOf(headsetID), action1, action2, action3, action4), headsetID);
}

bool ZuvEngineWidget::mentrixGetActiveActions(int headsetID, int* mask) {
    return readInto<unsigned int>(
        mask, [&](unsigned int* raw) { return m_api.mentrixGetActiveActions(userOf(headsetID), raw); });
}

bool ZuvEngineWidget::mentrixGetActivationLevel(int headsetID, int* level) {
    return readInto<int>(level,
                         [&](int* raw) { return m_api.mentrixGetActivationLevel(userOf(headsetID), raw); });
}

bool ZuvEngineWidget::mentrixGetActionSensitivity(int headsetID, int* action1, int* action2, int* action3,
                                                  int* action4) {
    if (!action1 || !action2 || !action3 || !action4)
        return false;
    int read[4] = {};
    if (m_api.mentrixGetActionSensitivity(userOf(headsetID), &read[0], &read[1], &read[2], &read[3]) !=
        ZE_SUCCESS)
        return false;
    *action1 = read[0];
    *action2 = read[1];
    *action3 = read[2];
    *action4 = read[3];
    return true;
}

bool ZuvEngineWidget::mentrixGetTrainedSignatureActions(int headsetID, int* mask) {
    return readInto<unsigned int>(mask, [&](unsigned int* raw) {
        return m_api.mentrixGetTrainedSignatureActions(userOf(headsetID), raw);
    });
}

bool ZuvEngineWidget::mentrixGetTrainingTime(int headsetID, unsigned int* milliseconds) {
    return readInto<unsigned int>(milliseconds, [&](unsigned int* raw) {
        return m_api.mentrixGetTrainingTime(userOf(headsetID), raw);
    });
}

bool ZuvEngineWidget::mentrixSetSignatureCaching(int headsetID, bool enabled) {
    return changeDone(m_api.mentrixSetSignatureCaching(userOf(headsetID), enabled ? 1u : 0u), headsetID);
}

bool ZuvEngineWidget::mentrixGetSignatureCaching(int headsetID, bool* enabled) {
    return readInto<unsigned int>(
        enabled, [&](unsigned int* raw) { return m_api.mentrixGetSignatureCaching(userOf(headsetID), raw); });
}

bool ZuvEngineWidget::mentrixSetSignatureSize(int headsetID, int count) {
    return changeDone(m_api.mentrixSetSignatureSize(userOf(headsetID), static_cast<unsigned int>(count)),
                      headsetID);
}

bool ZuvEngineWidget::mentrixGetSignatureSize(int headsetID, int* count) {
    return readInto<unsigned int>(
        count, [&](unsigned int* raw) { return m_api.mentrixGetSignatureSize(userOf(headsetID), raw); });
}

bool ZuvEngineWidget::mentrixGetOverallSkillRating(int headsetID, float* rating) {
    return readInto<float>(
        rating, [&](float* raw) { return m_api.mentrixGetOverallSkillRating(userOf(headsetID), raw); });
}

bool ZuvEngineWidget::mentrixGetActionSkillRating(int headsetID, int action, float* rating) {
    return readInto<float>(rating, [&](float* raw) {
        return m_api.mentrixGetActionSkillRating(userOf(headsetID), action, raw);
    });
}

// ---- Detections and optimization ----

bool ZuvEngineWidget::resetDetection(int headsetID, int suite, unsigned int detectionBits) {
    if (changeDone(m_api.resetDetection(userOf(headsetID), suite, detectionBits), headsetID))
        return true;
    m_lastErrorText = tr("ZuvEngine was unable to reset one or more detections.");
    return false;
}

bool ZuvEngineWidget::enableOptimization(const VitalAlgorithmLists& lists) {
    OptimizationParamHandle param = m_api.optimizationParamCreate();
    if (!param)
        return false;
    for (int suite = 0; suite < VitalAlgorithmLists::SUITES; ++suite)
        m_api.optimizationParamSetVitalBits(param, suite, lists.mask(suite));
    // Announced only when the engine took it: a client must not hear of a
    // setting that an absent engine refused.
    const int code = m_api.optimizationEnable(param);
    m_api.optimizationParamFree(param);
    return changeDone(code, -1);
}

bool ZuvEngineWidget::disableOptimization() {
    return changeDone(m_api.optimizationDisable(), -1);
}

bool ZuvEngineWidget::isOptimizationEnabled(bool& enabled) {
    return readInto<bool>(&enabled, [&](bool* raw) { return m_api.optimizationIsEnabled(raw); });
}

bool ZuvEngineWidget::getVitalAlgorithms(VitalAlgorithmLists& lists) {
    OptimizationParamHandle param = m_api.optimizationParamCreate();
    if (!param)
        return false;
    bool read = m_api.optimizationGetParam(param) == ZE_SUCCESS;
    VitalAlgorithmLists found;
    for (int suite = 0; read && suite < VitalAlgorithmLists::SUITES; ++suite) {
        int mask = 0;
        read = m_api.optimizationParamGetVitalBits(param, suite, &mask) == ZE_SUCCESS;
        for (int bit : VitalAlgorithmLists::fromMask(suite, static_cast<unsigned int>(mask)))
            found.append(suite, bit);
    }
    m_api.optimizationParamFree(param);
    if (read)
        lists = found;
    return read;
}

bool ZuvEngineWidget::accessAlgorithmParameter(const QString&, const QString&, QString&) {
    return false;
}

} // namespace Zuvion
