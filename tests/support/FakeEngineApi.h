#pragma once
// A scripted engine behind the control panel's EngineApi: the test queues the
// output events the engine would produce and picks the codes of connect,
// disconnect, gyroscope and round-trip calls; the fake records every engine
// call by name. Event handles are real engine events and follow the API's
// rules (user ids of types 2 and 16-1024, state copies of type 64, profile
// bytes of types 32 and 128). The engine keeps each present user's current
// profile, which the profile calls read and replace. GUI thread only, as
// the API.

#include "controlpanel/bridge/EngineApi.h"
#include "engine/model/RequestEvent.h"
#include "engine/model/ZuvEngineEvent.h"

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ZuvTest {

class FakeEngineApi : public Zuvion::EngineApi {
public:
    // The user id of the default profile's event.
    static constexpr unsigned int DEFAULT_PROFILE_USER = ZE_DEFAULT_PROFILE_USER;

    // Answers of the connection calls.
    int connectCode = ZE_SUCCESS;
    int remoteConnectCode = ZE_SUCCESS;
    // Answers of the gyroscope calls, with the delta they hand out.
    int gyroCode = ZE_SUCCESS;
    int gyroDx = 0, gyroDy = 0;
    // The bytes of the engine's empty profile.
    std::string defaultProfile = "default-profile";
    // The users' current profiles: a user gets the empty profile when its
    // user-added event is taken and loses it with its user-removed event.
    std::map<unsigned int, std::string> profiles;
    // Answers of the profile calls other than success, on cue.
    int getProfileCode = ZE_SUCCESS;
    int setProfileCode = ZE_SUCCESS;
    // The replies that waitReply hands out, oldest first.
    std::deque<Zuvion::ReplyEvent> replies;

    // What the panel did.
    std::vector<std::string> calls;
    std::string remoteHost;
    unsigned int remotePort = 0;
    std::vector<std::unique_ptr<Zuvion::RequestEvent>> requests;
    std::vector<std::pair<std::string, int>> diagnostics;

    bool isConnected() const { return m_connected; }
    // Events still waiting to be taken.
    size_t pendingEvents() const { return m_events.size(); }
    int eventsCreated() const { return m_created; }
    int eventsFreed() const { return m_freed; }

    // Queues an engine output event; any connected engine hands it out.
    void push(const Zuvion::ZuvEngineEvent& event) { m_events.push_back(event); }
    void pushUserAdded(unsigned int user) {
        Zuvion::ZuvEngineEvent event;
        event.setUserAdded(user);
        push(event);
    }
    void pushUserRemoved(unsigned int user, const std::string& profile = std::string()) {
        Zuvion::ZuvEngineEvent event;
        event.setUserRemoved(user, profile);
        push(event);
    }
    void pushState(unsigned int user, const ZuvState& state) {
        Zuvion::ZuvEngineEvent event;
        event.setStateUpdated(user, &state);
        push(event);
    }
    void pushMentrix(unsigned int user, int code) {
        Zuvion::ZuvEngineEvent event;
        event.setMentrixEvent(user, code);
        push(event);
    }
    void pushFacior(unsigned int user, int code) {
        Zuvion::ZuvEngineEvent event;
        event.setFaciorEvent(user, code);
        push(event);
    }
    void pushError(const std::string& text) {
        Zuvion::ZuvEngineEvent event;
        event.setError(text);
        push(event);
    }

    int engineConnect() override {
        calls.push_back("connect");
        m_connected = connectCode == ZE_SUCCESS;
        return connectCode;
    }
    int engineRemoteConnect(const char* host, unsigned int port) override {
        calls.push_back("remoteConnect");
        if (!host)
            return ZE_INVALID_ARGUMENT;
        remoteHost = host;
        remotePort = port;
        m_connected = remoteConnectCode == ZE_SUCCESS;
        return remoteConnectCode;
    }
    int engineDisconnect() override {
        calls.push_back("disconnect");
        if (!m_connected)
            return ZE_NO_ENGINE;
        m_connected = false;
        return ZE_SUCCESS;
    }
    int engineGetNextEvent(ZuvEngineEventHandle event) override {
        if (!m_connected)
            return ZE_NO_ENGINE;
        if (!event)
            return ZE_INVALID_ARGUMENT;
        if (m_events.empty())
            return ZE_NO_EVENT_PENDING;
        *event = m_events.front();
        m_events.pop_front();
        if (event->getType() == ZE_USER_ADDED)
            profiles.emplace(event->getUserId(), defaultProfile);
        else if (event->getType() == ZE_USER_REMOVED)
            profiles.erase(event->getUserId());
        return ZE_SUCCESS;
    }

    ZuvEngineEventHandle eventCreate() override {
        ++m_created;
        return new Zuvion::ZuvEngineEvent;
    }
    void eventFree(ZuvEngineEventHandle event) override {
        if (event)
            ++m_freed;
        delete event;
    }
    ZuvEngineEventHandle profileEventCreate() override {
        ZuvEngineEventHandle event = eventCreate();
        event->setProfile(DEFAULT_PROFILE_USER, std::string());
        return event;
    }
    int eventGetType(ZuvEngineEventHandle event) override {
        return event ? event->getType() : ZE_UNKNOWN_EVENT;
    }
    int eventGetUserId(ZuvEngineEventHandle event, int* userId) override {
        if (!event || !userId)
            return ZE_INVALID_ARGUMENT;
        const int type = event->getType();
        if (type == ZE_PROFILE_EVENT && event->getUserId() == DEFAULT_PROFILE_USER)
            return ZE_DEFAULT_PROFILE_HAS_NO_USER;
        if (type != ZE_PRELOADED_PROFILE && (type & ZE_USER_EVENT_MASK) == 0)
            return ZE_INVALID_ARGUMENT;
        *userId = static_cast<int>(event->getUserId());
        return ZE_SUCCESS;
    }
    int eventGetZuvState(ZuvEngineEventHandle event, ZuvStateHandle state) override {
        if (!event || !state || event->getType() != ZE_STATE_UPDATED)
            return ZE_INVALID_ARGUMENT;
        *state = *event->getZuvState();
        return ZE_SUCCESS;
    }
    int mentrixEventGetType(ZuvEngineEventHandle event) override {
        return event ? event->getMentrixEvent() : 0;
    }
    int faciorEventGetType(ZuvEngineEventHandle event) override {
        return event ? event->getFaciorEvent() : 0;
    }

    int getDefaultProfile(ZuvEngineEventHandle event) override {
        calls.push_back("getDefaultProfile");
        if (!m_connected)
            return ZE_NO_ENGINE;
        if (!event)
            return ZE_INVALID_ARGUMENT;
        event->setProfile(DEFAULT_PROFILE_USER, defaultProfile);
        return ZE_SUCCESS;
    }
    int getUserProfileSize(ZuvEngineEventHandle event, unsigned int* size) override {
        const std::string* bytes = profileBytes(event);
        if (!event || !size || (event->getType() != ZE_PROFILE_EVENT && event->getType() != ZE_USER_REMOVED))
            return ZE_INVALID_ARGUMENT;
        if (!bytes)
            return ZE_FAILURE;
        *size = static_cast<unsigned int>(bytes->size());
        return ZE_SUCCESS;
    }
    int getUserProfileBytes(ZuvEngineEventHandle event, unsigned char* buffer, unsigned int length) override {
        unsigned int size = 0;
        const int code = getUserProfileSize(event, &size);
        if (code != ZE_SUCCESS)
            return code;
        if (!buffer || length < size)
            return ZE_INVALID_ARGUMENT;
        std::copy(profileBytes(event)->begin(), profileBytes(event)->end(), buffer);
        return ZE_SUCCESS;
    }

    int getUserProfile(unsigned int userId, ZuvEngineEventHandle event) override {
        calls.push_back("getUserProfile " + std::to_string(userId));
        if (!m_connected)
            return ZE_NO_ENGINE;
        if (!event)
            return ZE_INVALID_ARGUMENT;
        if (getProfileCode != ZE_SUCCESS)
            return getProfileCode;
        const auto found = profiles.find(userId);
        if (found == profiles.end())
            return ZE_NO_SUCH_USER;
        event->setProfile(userId, found->second);
        return ZE_SUCCESS;
    }
    int setUserProfile(unsigned int userId, const unsigned char* bytes, unsigned int length) override {
        calls.push_back("setUserProfile " + std::to_string(userId));
        if (!m_connected)
            return ZE_NO_ENGINE;
        if (!bytes || length == 0)
            return ZE_INVALID_ARGUMENT;
        if (setProfileCode != ZE_SUCCESS)
            return setProfileCode;
        profiles[userId].assign(reinterpret_cast<const char*>(bytes), length);
        return ZE_SUCCESS;
    }

    int headsetGetGyroDelta(unsigned int, int* dx, int* dy) override {
        calls.push_back("gyroDelta");
        if (!m_connected)
            return ZE_NO_ENGINE;
        if (!dx || !dy)
            return ZE_INVALID_ARGUMENT;
        *dx = gyroDx;
        *dy = gyroDy;
        return gyroCode;
    }
    int headsetGyroReZero(unsigned int) override {
        calls.push_back("gyroReZero");
        return m_connected ? gyroCode : ZE_NO_ENGINE;
    }

    int enableDiagnostics(const char* fileName, int enable, int) override {
        diagnostics.emplace_back(fileName ? fileName : "", enable);
        return ZE_SUCCESS;
    }

    bool hasEngineInstance() override { return m_connected; }
    void postToMainThread(Zuvion::RequestEvent* request) override { requests.emplace_back(request); }
    bool waitReply(Zuvion::ReplyEvent& reply) override {
        if (replies.empty())
            return false;
        reply = replies.front();
        replies.pop_front();
        return true;
    }

private:
    static const std::string* profileBytes(ZuvEngineEventHandle event) {
        return event ? event->getText() : nullptr;
    }

    bool m_connected = false;
    std::deque<Zuvion::ZuvEngineEvent> m_events;
    int m_created = 0;
    int m_freed = 0;
};

} // namespace ZuvTest
