#include "controlpanel/bridge/ZeEngineApi.h"

#include "engine/session/ZuvEngineInterface.h"
#include "model/EngineErrorCodes.h"
#include "model/RequestEvent.h"

namespace Zuvion {

int ZeEngineApi::engineConnect() {
    return ZE_EngineConnect();
}

int ZeEngineApi::engineRemoteConnect(const char* host, unsigned int port) {
    return ZE_EngineRemoteConnect(host, port);
}

int ZeEngineApi::engineDisconnect() {
    return ZE_EngineDisconnect();
}

int ZeEngineApi::engineGetNextEvent(ZuvEngineEventHandle event) {
    return ZE_EngineGetNextEvent(event);
}

ZuvEngineEventHandle ZeEngineApi::eventCreate() {
    return ZE_ZuvEngineEventCreate();
}

void ZeEngineApi::eventFree(ZuvEngineEventHandle event) {
    ZE_ZuvEngineEventFree(event);
}

ZuvEngineEventHandle ZeEngineApi::profileEventCreate() {
    return ZE_ProfileEventCreate();
}

int ZeEngineApi::eventGetType(ZuvEngineEventHandle event) {
    return ZE_ZuvEngineEventGetType(event);
}

int ZeEngineApi::eventGetUserId(ZuvEngineEventHandle event, int* userId) {
    return ZE_ZuvEngineEventGetUserId(event, userId);
}

int ZeEngineApi::eventGetZuvState(ZuvEngineEventHandle event, ZuvStateHandle state) {
    return ZE_ZuvEngineEventGetZuvState(event, state);
}

int ZeEngineApi::mentrixEventGetType(ZuvEngineEventHandle event) {
    return ZE_MentrixEventGetType(event);
}

int ZeEngineApi::faciorEventGetType(ZuvEngineEventHandle event) {
    return ZE_FaciorEventGetType(event);
}

int ZeEngineApi::getDefaultProfile(ZuvEngineEventHandle event) {
    return ZE_GetDefaultProfile(event);
}

int ZeEngineApi::getUserProfileSize(ZuvEngineEventHandle event, unsigned int* size) {
    return ZE_GetUserProfileSize(event, size);
}

int ZeEngineApi::getUserProfileBytes(ZuvEngineEventHandle event, unsigned char* buffer, unsigned int length) {
    return ZE_GetUserProfileBytes(event, buffer, length);
}

int ZeEngineApi::getUserProfile(unsigned int userId, ZuvEngineEventHandle event) {
    return ZE_GetUserProfile(userId, event);
}

int ZeEngineApi::setUserProfile(unsigned int userId, const unsigned char* bytes, unsigned int length) {
    return ZE_SetUserProfile(userId, bytes, length);
}

int ZeEngineApi::headsetGetGyroDelta(unsigned int userId, int* dx, int* dy) {
    return ZE_HeadsetGetGyroDelta(userId, dx, dy);
}

int ZeEngineApi::headsetGyroReZero(unsigned int userId) {
    return ZE_HeadsetGyroReZero(userId);
}

int ZeEngineApi::enableDiagnostics(const char* fileName, int enable, int reserved) {
    return ZE_EnableDiagnostics(fileName, enable, reserved);
}

bool ZeEngineApi::hasEngineInstance() {
    return getEngineInstance() != nullptr;
}

void ZeEngineApi::postToMainThread(RequestEvent* request) {
    if (ZuvEngineInterface* engine = getEngineInstance())
        engine->postToMainThread(request);
    else
        delete request;
}

bool ZeEngineApi::waitReply(ReplyEvent& reply) {
    ZuvEngineInterface* engine = getEngineInstance();
    if (!engine)
        return false;
    if (engine->awaitReply(reply))
        return true;
    reply.setCode(ZE_NO_REPLY);
    return false;
}

} // namespace Zuvion
