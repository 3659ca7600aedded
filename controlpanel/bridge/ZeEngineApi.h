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
    bool hasEngineInstance() override;
    // Without an engine the request is freed: nobody else owns it.
    void postToMainThread(RequestEvent* request) override;
    bool waitReply(ReplyEvent& reply) override;
};

} // namespace Zuvion
