// The suite, optimization and hardware calls of the seam over the real ZE_
// functions: each forwards its arguments unchanged.

#include "controlpanel/bridge/ZeEngineApi.h"

namespace Zuvion {

int ZeEngineApi::faciorSetThreshold(unsigned int userId, int expression, int thresholdKind, int value) {
    return ZE_FaciorSetThreshold(userId, expression, thresholdKind, value);
}

int ZeEngineApi::faciorGetThreshold(unsigned int userId, int expression, int thresholdKind, int* value) {
    return ZE_FaciorGetThreshold(userId, expression, thresholdKind, value);
}

int ZeEngineApi::faciorSetTrainingControl(unsigned int userId, int control) {
    return ZE_FaciorSetTrainingControl(userId, control);
}

int ZeEngineApi::faciorSetTrainingAction(unsigned int userId, int expression) {
    return ZE_FaciorSetTrainingAction(userId, expression);
}

int ZeEngineApi::faciorGetTrainingTime(unsigned int userId, unsigned int* milliseconds) {
    return ZE_FaciorGetTrainingTime(userId, milliseconds);
}

int ZeEngineApi::faciorGetTrainedSignatureActions(unsigned int userId, unsigned int* expressions) {
    return ZE_FaciorGetTrainedSignatureActions(userId, expressions);
}

int ZeEngineApi::faciorGetTrainedSignatureAvailable(unsigned int userId, int* available) {
    return ZE_FaciorGetTrainedSignatureAvailable(userId, available);
}

int ZeEngineApi::faciorSetSignatureType(unsigned int userId, int type) {
    return ZE_FaciorSetSignatureType(userId, type);
}

int ZeEngineApi::faciorGetSignatureType(unsigned int userId, int* type) {
    return ZE_FaciorGetSignatureType(userId, type);
}

int ZeEngineApi::mentrixSetActiveActions(unsigned int userId, unsigned int actions) {
    return ZE_MentrixSetActiveActions(userId, actions);
}

int ZeEngineApi::mentrixGetActiveActions(unsigned int userId, unsigned int* actions) {
    return ZE_MentrixGetActiveActions(userId, actions);
}

int ZeEngineApi::mentrixGetTrainingTime(unsigned int userId, unsigned int* milliseconds) {
    return ZE_MentrixGetTrainingTime(userId, milliseconds);
}

int ZeEngineApi::mentrixSetTrainingControl(unsigned int userId, int control) {
    return ZE_MentrixSetTrainingControl(userId, control);
}

int ZeEngineApi::mentrixSetTrainingAction(unsigned int userId, int action) {
    return ZE_MentrixSetTrainingAction(userId, action);
}

int ZeEngineApi::mentrixGetTrainedSignatureActions(unsigned int userId, unsigned int* actions) {
    return ZE_MentrixGetTrainedSignatureActions(userId, actions);
}

int ZeEngineApi::mentrixGetOverallSkillRating(unsigned int userId, float* rating) {
    return ZE_MentrixGetOverallSkillRating(userId, rating);
}

int ZeEngineApi::mentrixGetActionSkillRating(unsigned int userId, int action, float* rating) {
    return ZE_MentrixGetActionSkillRating(userId, action, rating);
}

int ZeEngineApi::mentrixSetActivationLevel(unsigned int userId, int level) {
    return ZE_MentrixSetActivationLevel(userId, level);
}

int ZeEngineApi::mentrixGetActivationLevel(unsigned int userId, int* level) {
    return ZE_MentrixGetActivationLevel(userId, level);
}

int ZeEngineApi::mentrixSetActionSensitivity(unsigned int userId, int action1, int action2, int action3,
                                             int action4) {
    return ZE_MentrixSetActionSensitivity(userId, action1, action2, action3, action4);
}

int ZeEngineApi::mentrixGetActionSensitivity(unsigned int userId, int* action1, int* action2, int* action3,
                                             int* action4) {
    return ZE_MentrixGetActionSensitivity(userId, action1, action2, action3, action4);
}

int ZeEngineApi::mentrixStartSamplingNeutral(unsigned int userId) {
    return ZE_MentrixStartSamplingNeutral(userId);
}

int ZeEngineApi::mentrixStopSamplingNeutral(unsigned int userId) {
    return ZE_MentrixStopSamplingNeutral(userId);
}

int ZeEngineApi::mentrixSetSignatureCaching(unsigned int userId, unsigned int enabled) {
    return ZE_MentrixSetSignatureCaching(userId, enabled);
}

int ZeEngineApi::mentrixGetSignatureCaching(unsigned int userId, unsigned int* enabled) {
    return ZE_MentrixGetSignatureCaching(userId, enabled);
}

int ZeEngineApi::mentrixSetSignatureSize(unsigned int userId, unsigned int size) {
    return ZE_MentrixSetSignatureSize(userId, size);
}

int ZeEngineApi::mentrixGetSignatureSize(unsigned int userId, unsigned int* size) {
    return ZE_MentrixGetSignatureSize(userId, size);
}

int ZeEngineApi::resetDetection(unsigned int userId, int suite, unsigned int detectionMask) {
    return ZE_ResetDetection(userId, suite, detectionMask);
}

OptimizationParamHandle ZeEngineApi::optimizationParamCreate() {
    return ZE_OptimizationParamCreate();
}

void ZeEngineApi::optimizationParamFree(OptimizationParamHandle param) {
    ZE_OptimizationParamFree(param);
}

int ZeEngineApi::optimizationParamGetVitalBits(OptimizationParamHandle param, int suite, int* vitalBits) {
    return ZE_OptimizationParamGetVitalBits(param, suite, vitalBits);
}

int ZeEngineApi::optimizationParamSetVitalBits(OptimizationParamHandle param, int suite,
                                               unsigned int vitalBits) {
    return ZE_OptimizationParamSetVitalBits(param, suite, vitalBits);
}

int ZeEngineApi::optimizationEnable(OptimizationParamHandle param) {
    return ZE_OptimizationEnable(param);
}

int ZeEngineApi::optimizationIsEnabled(bool* enabled) {
    return ZE_OptimizationIsEnabled(enabled);
}

int ZeEngineApi::optimizationDisable() {
    return ZE_OptimizationDisable();
}

int ZeEngineApi::optimizationGetParam(OptimizationParamHandle param) {
    return ZE_OptimizationGetParam(param);
}

int ZeEngineApi::hardwareGetVersion(unsigned int userId, unsigned int* version) {
    return ZE_HardwareGetVersion(userId, version);
}

} // namespace Zuvion
