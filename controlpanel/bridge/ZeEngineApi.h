#pragma once
// The engine API seam over the real ZE_ functions and the process-wide
// engine: what the program uses.

#include "controlpanel/bridge/EngineApi.h"

namespace Zuvion {

class ZeEngineApi final : public EngineApi {
public:
    int engineConnect() override;
    int engineRemoteConnect(const char* host, unsigned int port) override;
    int engineDisconnect() override;
    int engineGetNextEvent(ZuvEngineEventHandle event) override;
    ZuvEngineEventHandle eventCreate() override;
    void eventFree(ZuvEngineEventHandle event) override;
    ZuvEngineEventHandle profileEventCreate() override;
    int eventGetType(ZuvEngineEventHandle event) override;
    int eventGetUserId(ZuvEngineEventHandle event, int* userId) override;
    int eventGetZuvState(ZuvEngineEventHandle event, ZuvStateHandle state) override;
    int mentrixEventGetType(ZuvEngineEventHandle event) override;
    int faciorEventGetType(ZuvEngineEventHandle event) override;
    int getDefaultProfile(ZuvEngineEventHandle event) override;
    int getUserProfileSize(ZuvEngineEventHandle event, unsigned int* size) override;
    int getUserProfileBytes(ZuvEngineEventHandle event, unsigned char* buffer, unsigned int length) override;
    int getUserProfile(unsigned int userId, ZuvEngineEventHandle event) override;
    int setUserProfile(unsigned int userId, const unsigned char* bytes, unsigned int length) override;
    int headsetGetGyroDelta(unsigned int userId, int* dx, int* dy) override;
    int headsetGyroReZero(unsigned int userId) override;
    int enableDiagnostics(const char* fileName, int enable, int reserved) override;
    int faciorSetThreshold(unsigned int userId, int expression, int thresholdKind, int value) override;
    int faciorGetThreshold(unsigned int userId, int expression, int thresholdKind, int* value) override;
    int faciorSetTrainingControl(unsigned int userId, int control) override;
    int faciorSetTrainingAction(unsigned int userId, int expression) override;
    int faciorGetTrainingTime(unsigned int userId, unsigned int* milliseconds) override;
    int faciorGetTrainedSignatureActions(unsigned int userId, unsigned int* expressions) override;
    int faciorGetTrainedSignatureAvailable(unsigned int userId, int* available) override;
    int faciorSetSignatureType(unsigned int userId, int type) override;
    int faciorGetSignatureType(unsigned int userId, int* type) override;
    int mentrixSetActiveActions(unsigned int userId, unsigned int actions) override;
    int mentrixGetActiveActions(unsigned int userId, unsigned int* actions) override;
    int mentrixGetTrainingTime(unsigned int userId, unsigned int* milliseconds) override;
    int mentrixSetTrainingControl(unsigned int userId, int control) override;
    int mentrixSetTrainingAction(unsigned int userId, int action) override;
    int mentrixGetTrainedSignatureActions(unsigned int userId, unsigned int* actions) override;
    int mentrixGetOverallSkillRating(unsigned int userId, float* rating) override;
    int mentrixGetActionSkillRating(unsigned int userId, int action, float* rating) override;
    int mentrixSetActivationLevel(unsigned int userId, int level) override;
    int mentrixGetActivationLevel(unsigned int userId, int* level) override;
    int mentrixSetActionSensitivity(unsigned int userId, int action1, int action2, int action3,
                                    int action4) override;
    int mentrixGetActionSensitivity(unsigned int userId, int* action1, int* action2, int* action3,
                                    int* action4) override;
    int mentrixStartSamplingNeutral(unsigned int userId) override;
    int mentrixStopSamplingNeutral(unsigned int userId) override;
    int mentrixSetSignatureCaching(unsigned int userId, unsigned int enabled) override;
    int mentrixGetSignatureCaching(unsigned int userId, unsigned int* enabled) override;
    int mentrixSetSignatureSize(unsigned int userId, unsigned int size) override;
    int mentrixGetSignatureSize(unsigned int userId, unsigned int* size) override;
    int resetDetection(unsigned int userId, int suite, unsigned int detectionMask) override;
    OptimizationParamHandle optimizationParamCreate() override;
    void optimizationParamFree(OptimizationParamHandle param) override;
    int optimizationParamGetVitalBits(OptimizationParamHandle param, int suite, int* vitalBits) override;
    int optimizationParamSetVitalBits(OptimizationParamHandle param, int suite,
                                      unsigned int vitalBits) override;
    int optimizationEnable(OptimizationParamHandle param) override;
    int optimizationIsEnabled(bool* enabled) override;
    int optimizationDisable() override;
    int optimizationGetParam(OptimizationParamHandle param) override;
    int hardwareGetVersion(unsigned int userId, unsigned int* version) override;
    bool hasEngineInstance() override;
    // Without an engine the request is freed: nobody else owns it.
    void postToMainThread(RequestEvent* request) override;
    bool waitReply(ReplyEvent& reply) override;
};

} // namespace Zuvion
