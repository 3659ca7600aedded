#pragma once
// The engine API as the control panel sees it: one virtual operation per ZE_
// function that the panel calls, with the same arguments and result codes,
// plus the request round trip that forwards a remote client's request to the
// engine itself. The program uses the real functions (ZeEngineApi); tests
// and benchmarks give a scripted engine of events and answers instead, so
// that the window and the bridge are driven without an engine, a receiver or
// a network.
//
// Threads: the GUI thread calls everything, as the API asks; the round trip
// (postToMainThread, waitReply) also runs on the TCP server thread for
// gyroscope requests.

#include "api/ZuvEngineApi.h"

namespace Zuvion {

class ReplyEvent;
class RequestEvent;

class EngineApi {
public:
    virtual ~EngineApi() = default;

    // Connection.
    virtual int engineConnect() = 0;
    virtual int engineRemoteConnect(const char* host, unsigned int port) = 0;
    virtual int engineDisconnect() = 0;
    // Moves the oldest pending output event into the handle without waiting;
    // ZE_NO_EVENT_PENDING when there is none.
    virtual int engineGetNextEvent(ZuvEngineEventHandle event) = 0;

    // Event handles; no engine needed.
    virtual ZuvEngineEventHandle eventCreate() = 0;
    virtual void eventFree(ZuvEngineEventHandle event) = 0;
    virtual ZuvEngineEventHandle profileEventCreate() = 0;
    // The type and the training codes come as plain ints: a remote engine
    // may send values outside their enumerations.
    virtual int eventGetType(ZuvEngineEventHandle event) = 0;
    virtual int eventGetUserId(ZuvEngineEventHandle event, int* userId) = 0;
    virtual int eventGetZuvState(ZuvEngineEventHandle event, ZuvStateHandle state) = 0;
    virtual int mentrixEventGetType(ZuvEngineEventHandle event) = 0;
    virtual int faciorEventGetType(ZuvEngineEventHandle event) = 0;

    // Profiles.
    virtual int getDefaultProfile(ZuvEngineEventHandle event) = 0;
    virtual int getUserProfileSize(ZuvEngineEventHandle event, unsigned int* size) = 0;
    virtual int getUserProfileBytes(ZuvEngineEventHandle event, unsigned char* buffer,
                                    unsigned int length) = 0;
    // Fills the event with the bytes of the user's current profile.
    virtual int getUserProfile(unsigned int userId, ZuvEngineEventHandle event) = 0;
    // Installs the profile bytes for the user.
    virtual int setUserProfile(unsigned int userId, const unsigned char* bytes, unsigned int length) = 0;

    // Gyroscope.
    virtual int headsetGetGyroDelta(unsigned int userId, int* dx, int* dy) = 0;
    virtual int headsetGyroReZero(unsigned int userId) = 0;

    // The diagnostic log.
    virtual int enableDiagnostics(const char* fileName, int enable, int reserved) = 0;

    // Suite settings and training, for the bridge's wrappers.
    virtual int faciorSetThreshold(unsigned int userId, int expression, int thresholdKind, int value) = 0;
    virtual int faciorGetThreshold(unsigned int userId, int expression, int thresholdKind, int* value) = 0;
    virtual int faciorSetTrainingControl(unsigned int userId, int control) = 0;
    virtual int faciorSetTrainingAction(unsigned int userId, int expression) = 0;
    virtual int faciorGetTrainingTime(unsigned int userId, unsigned int* milliseconds) = 0;
    virtual int faciorGetTrainedSignatureActions(unsigned int userId, unsigned int* expressions) = 0;
    virtual int faciorGetTrainedSignatureAvailable(unsigned int userId, int* available) = 0;
    virtual int faciorSetSignatureType(unsigned int userId, int type) = 0;
    virtual int faciorGetSignatureType(unsigned int userId, int* type) = 0;
    virtual int mentrixSetActiveActions(unsigned int userId, unsigned int actions) = 0;
    virtual int mentrixGetActiveActions(unsigned int userId, unsigned int* actions) = 0;
    virtual int mentrixGetTrainingTime(unsigned int userId, unsigned int* milliseconds) = 0;
    virtual int mentrixSetTrainingControl(unsigned int userId, int control) = 0;
    virtual int mentrixSetTrainingAction(unsigned int userId, int action) = 0;
    virtual int mentrixGetTrainedSignatureActions(unsigned int userId, unsigned int* actions) = 0;
    virtual int mentrixGetOverallSkillRating(unsigned int userId, float* rating) = 0;
    virtual int mentrixGetActionSkillRating(unsigned int userId, int action, float* rating) = 0;
    virtual int mentrixSetActivationLevel(unsigned int userId, int level) = 0;
    virtual int mentrixGetActivationLevel(unsigned int userId, int* level) = 0;
    virtual int mentrixSetActionSensitivity(unsigned int userId, int action1, int action2, int action3,
                                            int action4) = 0;
    virtual int mentrixGetActionSensitivity(unsigned int userId, int* action1, int* action2, int* action3,
                                            int* action4) = 0;
    virtual int mentrixStartSamplingNeutral(unsigned int userId) = 0;
    virtual int mentrixStopSamplingNeutral(unsigned int userId) = 0;
    virtual int mentrixSetSignatureCaching(unsigned int userId, unsigned int enabled) = 0;
    virtual int mentrixGetSignatureCaching(unsigned int userId, unsigned int* enabled) = 0;
    virtual int mentrixSetSignatureSize(unsigned int userId, unsigned int size) = 0;
    virtual int mentrixGetSignatureSize(unsigned int userId, unsigned int* size) = 0;
    virtual int resetDetection(unsigned int userId, int suite, unsigned int detectionMask) = 0;

    // Optimization. The records need no engine; the caller frees them.
    virtual OptimizationParamHandle optimizationParamCreate() = 0;
    virtual void optimizationParamFree(OptimizationParamHandle param) = 0;
    virtual int optimizationParamGetVitalBits(OptimizationParamHandle param, int suite, int* vitalBits) = 0;
    virtual int optimizationParamSetVitalBits(OptimizationParamHandle param, int suite,
                                              unsigned int vitalBits) = 0;
    virtual int optimizationEnable(OptimizationParamHandle param) = 0;
    virtual int optimizationIsEnabled(bool* enabled) = 0;
    virtual int optimizationDisable() = 0;
    virtual int optimizationGetParam(OptimizationParamHandle param) = 0;

    // The headset version (upper 16 bits) and the receiver version (lower).
    virtual int hardwareGetVersion(unsigned int userId, unsigned int* version) = 0;

    // The request round trip of a remote client's request: whether an engine
    // instance exists, the hand-over of the request (the engine owns it from
    // then on) and the wait for its reply, as long as the engine allows (a
    // remote engine only so long, see ZuvEngineProxy). False from waitReply
    // when no reply came: without an engine `reply` is untouched; when a
    // remote engine did not answer in time its code becomes 0x501.
    virtual bool hasEngineInstance() = 0;
    virtual void postToMainThread(RequestEvent* request) = 0;
    virtual bool waitReply(ReplyEvent& reply) = 0;
};

} // namespace Zuvion
