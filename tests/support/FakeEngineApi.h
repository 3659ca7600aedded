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
#include "model/OptimizationParam.h"
#include "model/RequestEvent.h"
#include "model/ZuvEngineEvent.h"

#include <deque>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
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
    // Hosts that refuse a remote connect, whatever remoteConnectCode says.
    std::set<std::string> refusedHosts;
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
        const int code = refusedHosts.count(host) ? ZE_REMOTE_CONNECT_FAILED : remoteConnectCode;
        m_connected = code == ZE_SUCCESS;
        return code;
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

    // ---- Suite settings, training, optimization and hardware ----
    // A small engine of its own: the setters store what the getters read.
    // Without a connection every call answers 0x500; a code in suiteCodes
    // under the call's name answers that instead, and nothing is stored or
    // written. Each call is noted in suiteCalls as its name, the user and
    // its int inputs, for example "mentrixSetTrainingControl 0 1".
    std::map<std::string, int> suiteCodes;
    std::vector<std::string> suiteCalls;
    std::map<int, int> faciorSensitivity; // expression bit -> 0..1000
    int faciorTrainingAction = 0;
    unsigned int faciorTrainingTime = 0;
    unsigned int faciorTrainedActions = 0;
    int faciorSignatureAvailable = 0;
    int faciorSignatureType = 0;
    unsigned int mentrixActiveActions = 1;
    int mentrixTrainingAction = 0;
    unsigned int mentrixTrainingTime = 0;
    unsigned int mentrixTrainedActions = 0;
    float mentrixOverallSkill = 0.0f;
    std::map<int, float> mentrixActionSkill;
    int mentrixActivationLevel = 4;
    int mentrixSensitivity[4] = {5, 5, 5, 5};
    bool mentrixSamplingNeutral = false;
    unsigned int mentrixSignatureCaching = 0;
    unsigned int mentrixSignatureSize = 20;
    Zuvion::OptimizationParam_s optimization;
    std::map<unsigned int, unsigned int> hardwareVersions;
    int optimizationParamsCreated = 0;
    int optimizationParamsFreed = 0;

    int faciorSetThreshold(unsigned int userId, int expression, int kind, int value) override {
        return set("faciorSetThreshold", userId, {expression, kind, value},
                   [&] { faciorSensitivity[expression] = value; });
    }
    int faciorGetThreshold(unsigned int userId, int expression, int kind, int* value) override {
        return get("faciorGetThreshold", userId, {expression, kind}, value, [&] {
            const auto found = faciorSensitivity.find(expression);
            return found == faciorSensitivity.end() ? 0 : found->second;
        });
    }
    int faciorSetTrainingControl(unsigned int userId, int control) override {
        return set("faciorSetTrainingControl", userId, {control}, [] {});
    }
    int faciorSetTrainingAction(unsigned int userId, int expression) override {
        return set("faciorSetTrainingAction", userId, {expression},
                   [&] { faciorTrainingAction = expression; });
    }
    int faciorGetTrainingTime(unsigned int userId, unsigned int* milliseconds) override {
        return get("faciorGetTrainingTime", userId, {}, milliseconds, [&] { return faciorTrainingTime; });
    }
    int faciorGetTrainedSignatureActions(unsigned int userId, unsigned int* expressions) override {
        return get("faciorGetTrainedSignatureActions", userId, {}, expressions,
                   [&] { return faciorTrainedActions; });
    }
    int faciorGetTrainedSignatureAvailable(unsigned int userId, int* available) override {
        return get("faciorGetTrainedSignatureAvailable", userId, {}, available,
                   [&] { return faciorSignatureAvailable; });
    }
    int faciorSetSignatureType(unsigned int userId, int type) override {
        return set("faciorSetSignatureType", userId, {type}, [&] { faciorSignatureType = type; });
    }
    int faciorGetSignatureType(unsigned int userId, int* type) override {
        return get("faciorGetSignatureType", userId, {}, type, [&] { return faciorSignatureType; });
    }
    int mentrixSetActiveActions(unsigned int userId, unsigned int actions) override {
        return set("mentrixSetActiveActions", userId, {static_cast<long long>(actions)},
                   [&] { mentrixActiveActions = actions; });
    }
    int mentrixGetActiveActions(unsigned int userId, unsigned int* actions) override {
        return get("mentrixGetActiveActions", userId, {}, actions, [&] { return mentrixActiveActions; });
    }
    int mentrixGetTrainingTime(unsigned int userId, unsigned int* milliseconds) override {
        return get("mentrixGetTrainingTime", userId, {}, milliseconds, [&] { return mentrixTrainingTime; });
    }
    int mentrixSetTrainingControl(unsigned int userId, int control) override {
        return set("mentrixSetTrainingControl", userId, {control}, [] {});
    }
    int mentrixSetTrainingAction(unsigned int userId, int action) override {
        return set("mentrixSetTrainingAction", userId, {action}, [&] { mentrixTrainingAction = action; });
    }
    int mentrixGetTrainedSignatureActions(unsigned int userId, unsigned int* actions) override {
        return get("mentrixGetTrainedSignatureActions", userId, {}, actions,
                   [&] { return mentrixTrainedActions; });
    }
    int mentrixGetOverallSkillRating(unsigned int userId, float* rating) override {
        return get("mentrixGetOverallSkillRating", userId, {}, rating, [&] { return mentrixOverallSkill; });
    }
    int mentrixGetActionSkillRating(unsigned int userId, int action, float* rating) override {
        return get("mentrixGetActionSkillRating", userId, {action}, rating, [&] {
            const auto found = mentrixActionSkill.find(action);
            return found == mentrixActionSkill.end() ? 0.0f : found->second;
        });
    }
    int mentrixSetActivationLevel(unsigned int userId, int level) override {
        return set("mentrixSetActivationLevel", userId, {level}, [&] { mentrixActivationLevel = level; });
    }
    int mentrixGetActivationLevel(unsigned int userId, int* level) override {
        return get("mentrixGetActivationLevel", userId, {}, level, [&] { return mentrixActivationLevel; });
    }
    int mentrixSetActionSensitivity(unsigned int userId, int a1, int a2, int a3, int a4) override {
        return set("mentrixSetActionSensitivity", userId, {a1, a2, a3, a4}, [&] {
            const int values[4] = {a1, a2, a3, a4};
            std::copy(values, values + 4, mentrixSensitivity);
        });
    }
    int mentrixGetActionSensitivity(unsigned int userId, int* a1, int* a2, int* a3, int* a4) override {
        const int code = call("mentrixGetActionSensitivity", userId, {});
        if (code != ZE_SUCCESS)
            return code;
        if (!a1 || !a2 || !a3 || !a4)
            return ZE_INVALID_ARGUMENT;
        *a1 = mentrixSensitivity[0];
        *a2 = mentrixSensitivity[1];
        *a3 = mentrixSensitivity[2];
        *a4 = mentrixSensitivity[3];
        return ZE_SUCCESS;
    }
    int mentrixStartSamplingNeutral(unsigned int userId) override {
        return set("mentrixStartSamplingNeutral", userId, {}, [&] { mentrixSamplingNeutral = true; });
    }
    int mentrixStopSamplingNeutral(unsigned int userId) override {
        return set("mentrixStopSamplingNeutral", userId, {}, [&] { mentrixSamplingNeutral = false; });
    }
    int mentrixSetSignatureCaching(unsigned int userId, unsigned int enabled) override {
        return set("mentrixSetSignatureCaching", userId, {static_cast<long long>(enabled)},
                   [&] { mentrixSignatureCaching = enabled; });
    }
    int mentrixGetSignatureCaching(unsigned int userId, unsigned int* enabled) override {
        return get("mentrixGetSignatureCaching", userId, {}, enabled,
                   [&] { return mentrixSignatureCaching; });
    }
    int mentrixSetSignatureSize(unsigned int userId, unsigned int size) override {
        return set("mentrixSetSignatureSize", userId, {static_cast<long long>(size)},
                   [&] { mentrixSignatureSize = size; });
    }
    int mentrixGetSignatureSize(unsigned int userId, unsigned int* size) override {
        return get("mentrixGetSignatureSize", userId, {}, size, [&] { return mentrixSignatureSize; });
    }
    int resetDetection(unsigned int userId, int suite, unsigned int mask) override {
        return set("resetDetection", userId, {suite, static_cast<long long>(mask)}, [] {});
    }

    // The records are the API's own, which need no engine.
    OptimizationParamHandle optimizationParamCreate() override {
        ++optimizationParamsCreated;
        return ZE_OptimizationParamCreate();
    }
    void optimizationParamFree(OptimizationParamHandle param) override {
        if (param)
            ++optimizationParamsFreed;
        ZE_OptimizationParamFree(param);
    }
    int optimizationParamGetVitalBits(OptimizationParamHandle param, int suite, int* vitalBits) override {
        return ZE_OptimizationParamGetVitalBits(param, suite, vitalBits);
    }
    int optimizationParamSetVitalBits(OptimizationParamHandle param, int suite,
                                      unsigned int vitalBits) override {
        return ZE_OptimizationParamSetVitalBits(param, suite, vitalBits);
    }
    int optimizationEnable(OptimizationParamHandle param) override {
        const int code = param
                             ? call("optimizationEnable", 0,
                                    {param->faciorVitalBits, param->moodraVitalBits, param->mentrixVitalBits})
                             : ZE_INVALID_ARGUMENT;
        if (code == ZE_SUCCESS) {
            optimization = *param;
            optimization.enabled = true;
        }
        return code;
    }
    int optimizationIsEnabled(bool* enabled) override {
        return get("optimizationIsEnabled", 0, {}, enabled, [&] { return optimization.enabled; });
    }
    int optimizationDisable() override {
        return set("optimizationDisable", 0, {}, [&] { optimization.enabled = false; });
    }
    int optimizationGetParam(OptimizationParamHandle param) override {
        const int code = call("optimizationGetParam", 0, {});
        if (code == ZE_SUCCESS && param)
            *param = optimization;
        return param ? code : ZE_INVALID_ARGUMENT;
    }
    int hardwareGetVersion(unsigned int userId, unsigned int* version) override {
        return get("hardwareGetVersion", userId, {}, version, [&] {
            const auto found = hardwareVersions.find(userId);
            return found == hardwareVersions.end() ? 0u : found->second;
        });
    }

private:
    // Notes the call and answers its code.
    int call(const std::string& name, unsigned int userId, std::initializer_list<long long> inputs) {
        std::string line = name + " " + std::to_string(userId);
        for (long long input : inputs)
            line += " " + std::to_string(input);
        suiteCalls.push_back(line);
        if (!m_connected)
            return ZE_NO_ENGINE;
        const auto found = suiteCodes.find(name);
        return found == suiteCodes.end() ? ZE_SUCCESS : found->second;
    }
    template <typename Store>
    int set(const std::string& name, unsigned int userId, std::initializer_list<long long> inputs,
            Store store) {
        const int code = call(name, userId, inputs);
        if (code == ZE_SUCCESS)
            store();
        return code;
    }
    template <typename T, typename Read>
    int get(const std::string& name, unsigned int userId, std::initializer_list<long long> inputs, T* out,
            Read read) {
        const int code = call(name, userId, inputs);
        if (code != ZE_SUCCESS)
            return code;
        if (!out)
            return ZE_INVALID_ARGUMENT;
        *out = static_cast<T>(read());
        return ZE_SUCCESS;
    }
    static const std::string* profileBytes(ZuvEngineEventHandle event) {
        return event ? event->getText() : nullptr;
    }

    bool m_connected = false;
    std::deque<Zuvion::ZuvEngineEvent> m_events;
    int m_created = 0;
    int m_freed = 0;
};

} // namespace ZuvTest
