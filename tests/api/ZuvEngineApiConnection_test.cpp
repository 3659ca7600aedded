// The connection and event functions of the engine API and the conventions
// every ZE_ function follows, against no engine, a local engine with a
// scripted input, and a remote engine on loopback.

#include "ApiTestSupport.h"
#include "ServerSupport.h"

#include "api/ZuvEngineApi.h"
#include "api/ZuvEngineProxy.h"
#include "foundation/Log.h"
#include "support/CapturedLog.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace Zuvion;
using namespace ZuvTest;

extern "C" int zeCallsFromC(int* codes, int capacity);

namespace {

struct Call {
    const char* name;
    std::function<int()> call;
};

// Every function that needs the engine, with outputs that are valid and, in
// a second pass, null: without an engine all answer 0x500 first.
std::vector<Call> engineBoundCalls(bool nullOutputs) {
    static int i;
    static unsigned int u;
    static float f;
    static bool b;
    static unsigned char bytes[4];
    static OptimizationParam_s param;
    static ZuvEngineEvent event;
    int* pi = nullOutputs ? nullptr : &i;
    unsigned int* pu = nullOutputs ? nullptr : &u;
    float* pf = nullOutputs ? nullptr : &f;
    bool* pb = nullOutputs ? nullptr : &b;
    const unsigned char* pc = nullOutputs ? nullptr : bytes;
    OptimizationParam_s* pp = nullOutputs ? nullptr : &param;
    ZuvEngineEvent* pe = nullOutputs ? nullptr : &event;
    return {
        {"ZE_EngineGetNextEvent", [=] { return ZE_EngineGetNextEvent(pe); }},
        {"ZE_SetUserProfile", [=] { return ZE_SetUserProfile(0, pc, 4); }},
        {"ZE_GetUserProfile", [=] { return ZE_GetUserProfile(0, pe); }},
        {"ZE_GetDefaultProfile", [=] { return ZE_GetDefaultProfile(pe); }},
        {"ZE_FaciorSetThreshold", [=] { return ZE_FaciorSetThreshold(0, ZE_FACIOR_SMILE, 0, 5); }},
        {"ZE_FaciorGetThreshold", [=] { return ZE_FaciorGetThreshold(0, ZE_FACIOR_SMILE, 0, pi); }},
        {"ZE_FaciorSetTrainingControl", [=] { return ZE_FaciorSetTrainingControl(0, 1); }},
        {"ZE_FaciorSetTrainingAction", [=] { return ZE_FaciorSetTrainingAction(0, ZE_FACIOR_SMILE); }},
        {"ZE_FaciorGetTrainingTime", [=] { return ZE_FaciorGetTrainingTime(0, pu); }},
        {"ZE_FaciorGetTrainedSignatureActions", [=] { return ZE_FaciorGetTrainedSignatureActions(0, pu); }},
        {"ZE_FaciorGetTrainedSignatureAvailable",
         [=] { return ZE_FaciorGetTrainedSignatureAvailable(0, pi); }},
        {"ZE_FaciorSetSignatureType", [=] { return ZE_FaciorSetSignatureType(0, 1); }},
        {"ZE_FaciorGetSignatureType", [=] { return ZE_FaciorGetSignatureType(0, pi); }},
        {"ZE_MentrixSetActiveActions", [=] { return ZE_MentrixSetActiveActions(0, 2); }},
        {"ZE_MentrixGetActiveActions", [=] { return ZE_MentrixGetActiveActions(0, pu); }},
        {"ZE_MentrixGetTrainingTime", [=] { return ZE_MentrixGetTrainingTime(0, pu); }},
        {"ZE_MentrixSetTrainingControl", [=] { return ZE_MentrixSetTrainingControl(0, 1); }},
        {"ZE_MentrixSetTrainingAction", [=] { return ZE_MentrixSetTrainingAction(0, 2); }},
        {"ZE_MentrixGetTrainedSignatureActions", [=] { return ZE_MentrixGetTrainedSignatureActions(0, pu); }},
        {"ZE_MentrixGetOverallSkillRating", [=] { return ZE_MentrixGetOverallSkillRating(0, pf); }},
        {"ZE_MentrixGetActionSkillRating", [=] { return ZE_MentrixGetActionSkillRating(0, 2, pf); }},
        {"ZE_MentrixSetActivationLevel", [=] { return ZE_MentrixSetActivationLevel(0, 3); }},
        {"ZE_MentrixGetActivationLevel", [=] { return ZE_MentrixGetActivationLevel(0, pi); }},
        {"ZE_MentrixSetActionSensitivity", [=] { return ZE_MentrixSetActionSensitivity(0, 5, 5, 5, 5); }},
        {"ZE_MentrixGetActionSensitivity", [=] { return ZE_MentrixGetActionSensitivity(0, pi, pi, pi, pi); }},
        {"ZE_MentrixStartSamplingNeutral", [=] { return ZE_MentrixStartSamplingNeutral(0); }},
        {"ZE_MentrixStopSamplingNeutral", [=] { return ZE_MentrixStopSamplingNeutral(0); }},
        {"ZE_MentrixSetSignatureCaching", [=] { return ZE_MentrixSetSignatureCaching(0, 1); }},
        {"ZE_MentrixGetSignatureCaching", [=] { return ZE_MentrixGetSignatureCaching(0, pu); }},
        {"ZE_MentrixSetSignatureSize", [=] { return ZE_MentrixSetSignatureSize(0, 3); }},
        {"ZE_MentrixGetSignatureSize", [=] { return ZE_MentrixGetSignatureSize(0, pu); }},
        {"ZE_ResetDetection", [=] { return ZE_ResetDetection(0, 1, 0); }},
        {"ZE_OptimizationEnable", [=] { return ZE_OptimizationEnable(pp); }},
        {"ZE_OptimizationIsEnabled", [=] { return ZE_OptimizationIsEnabled(pb); }},
        {"ZE_OptimizationDisable", [=] { return ZE_OptimizationDisable(); }},
        {"ZE_OptimizationGetParam", [=] { return ZE_OptimizationGetParam(pp); }},
        {"ZE_HeadsetGetGyroDelta", [=] { return ZE_HeadsetGetGyroDelta(0, pi, pi); }},
        {"ZE_HeadsetGyroReZero", [=] { return ZE_HeadsetGyroReZero(0); }},
        {"ZE_HardwareGetVersion", [=] { return ZE_HardwareGetVersion(0, pu); }},
        {"ZE_EngineDisconnect", [=] { return ZE_EngineDisconnect(); }},
    };
}

std::unique_ptr<ZuvEngineEvent> eventOf(const std::function<void(ZuvEngineEvent&)>& set) {
    auto event = std::make_unique<ZuvEngineEvent>();
    set(*event);
    return event;
}

} // namespace

TEST(EngineApiWithoutEngine, EveryEngineBoundFunctionAnswersNoEngineBeforeItsArguments) {
    ASSERT_EQ(getEngineInstance(), nullptr);
    for (bool nullOutputs : {false, true})
        for (const Call& c : engineBoundCalls(nullOutputs))
            EXPECT_EQ(c.call(), ZE_NO_ENGINE) << c.name << (nullOutputs ? " (null outputs)" : "");
}

TEST(EngineApiWithoutEngine, EventHandlesAnswerTheirTypesUsersAndStates) {
    ZuvEngineEventHandle fresh = ZE_ZuvEngineEventCreate();
    ASSERT_NE(fresh, nullptr);
    int user = 42;
    EXPECT_EQ(ZE_ZuvEngineEventGetType(fresh), ZE_UNKNOWN_EVENT);
    EXPECT_EQ(ZE_ZuvEngineEventGetUserId(fresh, &user), ZE_INVALID_ARGUMENT);
    EXPECT_EQ(user, 42);
    EXPECT_EQ(ZE_ZuvEngineEventGetUserId(fresh, nullptr), ZE_INVALID_ARGUMENT);
    EXPECT_EQ(ZE_ZuvEngineEventGetUserId(nullptr, &user), ZE_INVALID_ARGUMENT);
    ZE_ZuvEngineEventFree(fresh);

    // Null handles are accepted where a reader answers a type.
    EXPECT_EQ(ZE_ZuvEngineEventGetType(nullptr), 0);
    EXPECT_EQ(ZE_MentrixEventGetType(nullptr), 0);
    EXPECT_EQ(ZE_FaciorEventGetType(nullptr), 0);
    ZE_ZuvEngineEventFree(nullptr);

    ZuvState state{};
    state.meditationScore = 0.5f;
    struct Case {
        const char* name;
        std::unique_ptr<ZuvEngineEvent> event;
        int code;
        int user;
    };
    Case cases[] = {
        {"error", eventOf([](ZuvEngineEvent& e) { e.setError("x"); }), ZE_INVALID_ARGUMENT, 42},
        {"preloaded", eventOf([](ZuvEngineEvent& e) { e.setPreloadedProfile(5); }), 0, 5},
        {"added", eventOf([](ZuvEngineEvent& e) { e.setUserAdded(6); }), 0, 6},
        {"state", eventOf([&](ZuvEngineEvent& e) { e.setStateUpdated(9, &state); }), 0, 9},
        {"mentrix", eventOf([](ZuvEngineEvent& e) { e.setMentrixEvent(3, ZE_MENTRIX_TRAINING_STARTED); }), 0,
         3},
        {"internal", eventOf([](ZuvEngineEvent& e) { e.setInternalStateChanged(4); }), 0, 4},
        {"profile of a user", eventOf([](ZuvEngineEvent& e) { e.setProfile(8, "p"); }), 0, 8},
    };
    for (Case& c : cases) {
        int got = 42;
        EXPECT_EQ(ZE_ZuvEngineEventGetUserId(c.event.get(), &got), c.code) << c.name;
        EXPECT_EQ(got, c.user) << c.name;
    }
    EXPECT_EQ(ZE_MentrixEventGetType(cases[4].event.get()), ZE_MENTRIX_TRAINING_STARTED);

    ZuvEngineEventHandle profile = ZE_ProfileEventCreate();
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(ZE_ZuvEngineEventGetType(profile), ZE_PROFILE_EVENT);
    EXPECT_EQ(ZE_ZuvEngineEventGetUserId(profile, &user), ZE_DEFAULT_PROFILE_HAS_NO_USER);
    EXPECT_EQ(user, 42);
    ZE_ZuvEngineEventFree(profile);

    // The state of a type-64 event only; another type leaves the record.
    ZuvState copy;
    std::memset(&copy, 0x5a, sizeof copy);
    const ZuvState before = copy;
    auto added = eventOf([](ZuvEngineEvent& e) { e.setUserAdded(1); });
    EXPECT_EQ(ZE_ZuvEngineEventGetZuvState(added.get(), &copy), ZE_INVALID_ARGUMENT);
    EXPECT_EQ(std::memcmp(&copy, &before, sizeof copy), 0);
    EXPECT_EQ(ZE_ZuvEngineEventGetZuvState(cases[3].event.get(), nullptr), ZE_INVALID_ARGUMENT);
    EXPECT_EQ(ZE_ZuvEngineEventGetZuvState(cases[3].event.get(), &copy), 0);
    EXPECT_EQ(std::memcmp(&copy, &state, sizeof copy), 0);
}

TEST(EngineApiWithoutEngine, ProfileBytesComeOnlyFromProfileAndUserRemovedEvents) {
    auto removed = eventOf([](ZuvEngineEvent& e) { e.setUserRemoved(2, "abc"); });
    auto state = eventOf([](ZuvEngineEvent& e) {
        ZuvState s{};
        e.setStateUpdated(2, &s);
    });
    unsigned int size = 99;
    unsigned char buffer[4] = {0, 0, 0, 0};
    EXPECT_EQ(ZE_GetUserProfileSize(removed.get(), &size), 0);
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(ZE_GetUserProfileBytes(removed.get(), buffer, 2), ZE_INVALID_ARGUMENT);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(ZE_GetUserProfileBytes(removed.get(), nullptr, 3), ZE_INVALID_ARGUMENT);
    EXPECT_EQ(ZE_GetUserProfileBytes(removed.get(), buffer, 3), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 3), "abc");

    EXPECT_EQ(ZE_GetUserProfileSize(state.get(), &size), ZE_INVALID_ARGUMENT);
    EXPECT_EQ(ZE_GetUserProfileBytes(state.get(), buffer, 4), ZE_INVALID_ARGUMENT);
    EXPECT_EQ(ZE_GetUserProfileSize(removed.get(), nullptr), ZE_INVALID_ARGUMENT);
    EXPECT_EQ(ZE_GetUserProfileSize(nullptr, &size), ZE_INVALID_ARGUMENT);
    EXPECT_EQ(ZE_GetUserProfileBytes(nullptr, buffer, 4), ZE_INVALID_ARGUMENT);

    // The default profile's event holds no bytes yet.
    ZuvEngineEventHandle profile = ZE_ProfileEventCreate();
    EXPECT_EQ(ZE_GetUserProfileSize(profile, &size), 0);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(ZE_GetUserProfileBytes(profile, buffer, 0), 0);
    ZE_ZuvEngineEventFree(profile);
}

TEST(EngineApiWithoutEngine, OptimizationRecordsHoldThreeVitalMasks) {
    OptimizationParamHandle param = ZE_OptimizationParamCreate();
    ASSERT_NE(param, nullptr);
    int bits = 0;
    for (int suite : {ZE_SUITE_FACIOR, ZE_SUITE_MOODRA, ZE_SUITE_MENTRIX}) {
        EXPECT_EQ(ZE_OptimizationParamGetVitalBits(param, suite, &bits), 0);
        EXPECT_EQ(bits, -1) << suite;
    }
    EXPECT_EQ(ZE_OptimizationParamSetVitalBits(param, ZE_SUITE_MENTRIX, 0x22u), 0);
    EXPECT_EQ(ZE_OptimizationParamGetVitalBits(param, ZE_SUITE_MENTRIX, &bits), 0);
    EXPECT_EQ(bits, 0x22);
    EXPECT_EQ(param->mentrixVitalBits, 0x22u);
    EXPECT_FALSE(param->enabled);

    bits = 7;
    for (int suite : {3, -1}) {
        EXPECT_EQ(ZE_OptimizationParamGetVitalBits(param, suite, &bits), ZE_INVALID_ARGUMENT);
        EXPECT_EQ(ZE_OptimizationParamSetVitalBits(param, suite, 1u), ZE_INVALID_ARGUMENT);
    }
    EXPECT_EQ(bits, 7);
    EXPECT_EQ(ZE_OptimizationParamGetVitalBits(param, 0, nullptr), ZE_INVALID_ARGUMENT);
    EXPECT_EQ(ZE_OptimizationParamGetVitalBits(nullptr, 0, &bits), ZE_INVALID_ARGUMENT);
    EXPECT_EQ(ZE_OptimizationParamSetVitalBits(nullptr, 0, 1u), ZE_INVALID_ARGUMENT);
    ZE_OptimizationParamFree(param);
    ZE_OptimizationParamFree(nullptr);
}

TEST(EngineApiWithoutEngine, DiagnosticsSwitchTheLogOnAndOff) {
    TempDir dir;
    const std::string file = dir.file("diagnostics.txt");
    logSetLevel(LOG_NONE);
    const std::string nameBefore = logFileName();

    EXPECT_EQ(ZE_EnableDiagnostics(nullptr, 1, 0), ZE_INVALID_ARGUMENT);
    EXPECT_EQ(logThreshold.load(), LOG_NONE);
    EXPECT_EQ(std::string(logFileName()), nameBefore);

    EXPECT_EQ(ZE_EnableDiagnostics(file.c_str(), 1, 0), 0);
    EXPECT_EQ(logThreshold.load(), LOG_INFO);
    logMessage(LOG_INFO, "Test : diagnostics on");
    EXPECT_EQ(ZE_EnableDiagnostics(nullptr, 0, 0), 0);
    EXPECT_EQ(logThreshold.load(), LOG_NONE);
    logMessage(LOG_ERROR, "Test : diagnostics off");

    const std::string written = readFile(file);
    EXPECT_EQ(count(written, "diagnostics on"), 1);
    EXPECT_EQ(count(written, "diagnostics off"), 0);
}

TEST(EngineApiWithoutEngine, CompilesAndLinksFromC) {
    int codes[32];
    const int n = zeCallsFromC(codes, 32);
    const std::vector<int> expected = {
        ZE_NO_ENGINE,                   // ZE_EngineGetNextEvent
        0,                              // a fresh event's type
        ZE_INVALID_ARGUMENT,            // its user
        ZE_DEFAULT_PROFILE_HAS_NO_USER, // the default profile's user
        -1,                             // left untouched
        ZE_PROFILE_EVENT,
        0,                   // its size
        0,                   // is 0
        ZE_INVALID_ARGUMENT, // no state in a fresh event
        0,
        0,
        6,                   // the Moodra mask read back
        ZE_NO_ENGINE,        // ZE_OptimizationIsEnabled
        ZE_NO_ENGINE,        // ZE_HardwareGetVersion
        ZE_NO_ENGINE,        // ZE_FaciorSetThreshold
        ZE_INVALID_ARGUMENT, // a null host
    };
    ASSERT_EQ(n, static_cast<int>(expected.size()));
    EXPECT_EQ(std::vector<int>(codes, codes + n), expected);
}

// ---- A local engine ----

using EngineApiLocal = LocalApiTest;

TEST_F(EngineApiLocal, NextEventCopiesStatesAndLeavesTheHandleWhenNothingIsPending) {
    ZuvEngineEventHandle event = ZE_ZuvEngineEventCreate();
    event->setError("kept");
    EXPECT_EQ(ZE_EngineGetNextEvent(event), ZE_NO_EVENT_PENDING);
    ASSERT_EQ(ZE_ZuvEngineEventGetType(event), ZE_ERROR_EVENT);
    EXPECT_EQ(*event->getText(), "kept");
    EXPECT_EQ(ZE_EngineGetNextEvent(nullptr), ZE_INVALID_ARGUMENT);

    // Two blocks with different first samples publish two states.
    detection->setOnRun([](ZuvState& state, const Matrix<double>& block) {
        state.meditationScore = static_cast<float>(block(0, 0));
    });
    for (double sample : {4100.0, 4200.0}) {
        Matrix<double> frame(4, 3);
        for (unsigned int r = 0; r < 4; ++r)
            for (unsigned int c = 0; c < 3; ++c)
                frame(r, c) = sample;
        input->queueFrame(DEVICE, frame);
    }
    std::vector<float> scores;
    const auto deadline = std::chrono::steady_clock::now() + WAIT;
    while (scores.size() < 2 && std::chrono::steady_clock::now() < deadline) {
        // A fresh handle for every event: freeing one leaves the next intact.
        ZuvEngineEventHandle next = ZE_ZuvEngineEventCreate();
        if (ZE_EngineGetNextEvent(next) == 0 && ZE_ZuvEngineEventGetType(next) == ZE_STATE_UPDATED) {
            ZuvState state{};
            EXPECT_EQ(ZE_ZuvEngineEventGetZuvState(next, &state), 0);
            int user = -1;
            EXPECT_EQ(ZE_ZuvEngineEventGetUserId(next, &user), 0);
            EXPECT_EQ(user, static_cast<int>(USER));
            scores.push_back(state.meditationScore);
        }
        ZE_ZuvEngineEventFree(next);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(scores, (std::vector<float>{4100.0f, 4200.0f}));
    ZE_ZuvEngineEventFree(event);
}

TEST_F(EngineApiLocal, DisconnectStopsTheEngineAndLaterCallsAnswerNoEngine) {
    EXPECT_NE(getEngineInstance(), nullptr);
    EXPECT_EQ(ZE_EngineDisconnect(), 0);
    EXPECT_TRUE(input->inputDeleted());
    EXPECT_EQ(detection->alive(), 0);
    EXPECT_EQ(getEngineInstance(), nullptr);
    EXPECT_EQ(ZE_EngineDisconnect(), ZE_NO_ENGINE);
    EXPECT_EQ(ZE_MentrixSetActivationLevel(USER, 3), ZE_NO_ENGINE);
}

TEST_F(EngineApiLocal, ConnectingAgainFirstStopsTheConnectedEngine) {
    EXPECT_FALSE(input->inputDeleted());
    ASSERT_EQ(ZE_EngineConnect(), 0);
    // The first engine let go of its receiver and its detections.
    EXPECT_TRUE(input->inputDeleted());
    EXPECT_EQ(detection->count("stop"), 1);
    EXPECT_NE(getEngineInstance(), nullptr);

    ScriptedServer remote;
    ASSERT_EQ(ZE_EngineRemoteConnect("127.0.0.1", remote.port()), 0);
    EXPECT_EQ(detection->alive(), 0);
    EXPECT_NE(dynamic_cast<ZuvEngineProxy*>(getEngineInstance()), nullptr);
}

TEST_F(EngineApiLocal, DisconnectAfterARemoteEngineLetsALocalOneStopAgain) {
    ScriptedServer remote;
    ASSERT_EQ(ZE_EngineRemoteConnect("127.0.0.1", remote.port()), 0);
    EXPECT_EQ(ZE_EngineDisconnect(), 0);

    // A local engine after the remote one: its disconnect must stop it as a
    // local engine, not disconnect it as a proxy.
    auto laterInput = std::make_shared<InputScript>();
    laterInput->addDevice(DEVICE, {AF3});
    setLocalEngineFactory(
        [&] { return std::make_unique<RequestLoggingEngine>(laterInput, detection, requests); });
    ASSERT_EQ(ZE_EngineConnect(), 0);
    EXPECT_TRUE(userArrives());
    EXPECT_EQ(ZE_EngineDisconnect(), 0);
    EXPECT_TRUE(laterInput->inputDeleted());
    EXPECT_EQ(detection->alive(), 0);
}

TEST_F(EngineApiLocal, RefusedRemoteConnectsLeaveNoEngine) {
    // A null host and a port out of range are refused before anything else:
    // the local engine stays.
    EXPECT_EQ(ZE_EngineRemoteConnect(nullptr, 1726), ZE_INVALID_ARGUMENT);
    EXPECT_EQ(ZE_EngineRemoteConnect("127.0.0.1", 0), ZE_REMOTE_CONNECT_FAILED);
    EXPECT_EQ(ZE_EngineRemoteConnect("127.0.0.1", 70000), ZE_REMOTE_CONNECT_FAILED);
    EXPECT_FALSE(input->inputDeleted());
    EXPECT_EQ(ZE_MentrixSetActivationLevel(USER, 4), 0);

    // Nobody listening: the attempt is made, fails, and leaves no engine.
    unsigned int freePort = 0;
    {
        ScriptedServer closed;
        freePort = closed.port();
    }
    EXPECT_EQ(ZE_EngineRemoteConnect("127.0.0.1", freePort), ZE_REMOTE_CONNECT_FAILED);
    EXPECT_EQ(getEngineInstance(), nullptr);
    EXPECT_TRUE(input->inputDeleted());
    EXPECT_EQ(ZE_EngineRemoteConnect("no-such-host.invalid", 1726), ZE_REMOTE_CONNECT_FAILED);
    EXPECT_EQ(getEngineInstance(), nullptr);
    EXPECT_EQ(ZE_EngineDisconnect(), ZE_NO_ENGINE);
}

TEST(EngineApiRemoteConnect, APortBeyondSixteenBitsIsNotWrappedOntoAnother) {
    // 70000 would wrap to 4464, where a server listens.
    std::unique_ptr<RemoteZuvEventServer> wrapped;
    try {
        wrapped = std::make_unique<RemoteZuvEventServer>(70000 & 0xffff);
    } catch (const std::exception&) {
        GTEST_SKIP() << "port 4464 is taken on this machine";
    }
    wrapped->start();
    EXPECT_EQ(ZE_EngineRemoteConnect("127.0.0.1", 70000), ZE_REMOTE_CONNECT_FAILED);
    EXPECT_EQ(getEngineInstance(), nullptr);
    // The server is there: the port it really has connects.
    EXPECT_EQ(ZE_EngineRemoteConnect("127.0.0.1", 4464), 0);
    EXPECT_EQ(ZE_EngineDisconnect(), 0);
}

// ---- Failures inside a function ----

namespace {

// Every request fails on the way to the main thread.
class FailingEngine : public RequestLoggingEngine {
public:
    using RequestLoggingEngine::RequestLoggingEngine;
    bool throwStd = true;
    void postToMainThread(ZuvEvent* event) override {
        delete event;
        if (throwStd)
            throw std::runtime_error("post failed on cue");
        throw NotAStdException{};
    }
};

} // namespace

TEST(EngineApiFailures, ExceptionsAreLoggedUnderTheFunctionsOwnNameAndAnsweredWithOne) {
    auto input = std::make_shared<InputScript>();
    auto detection = std::make_shared<DetectionScript>();
    auto requests = std::make_shared<RequestLog>();
    FailingEngine* engine = nullptr;
    setLocalEngineFactory([&] {
        auto made = std::make_unique<FailingEngine>(input, detection, requests);
        engine = made.get();
        return made;
    });
    ASSERT_EQ(ZE_EngineConnect(), 0);
    int i = 0;
    unsigned int u = 0;
    bool b = false;
    const std::vector<Call> calls = {
        {"ZE_MentrixSetActivationLevel", [&] { return ZE_MentrixSetActivationLevel(0, 3); }},
        {"ZE_MentrixGetActionSensitivity", [&] { return ZE_MentrixGetActionSensitivity(0, &i, &i, &i, &i); }},
        {"ZE_FaciorGetThreshold", [&] { return ZE_FaciorGetThreshold(0, ZE_FACIOR_BLINK, 0, &i); }},
        {"ZE_FaciorSetSignatureType", [&] { return ZE_FaciorSetSignatureType(0, 0); }},
        {"ZE_ResetDetection", [&] { return ZE_ResetDetection(0, 0, 0); }},
        {"ZE_OptimizationIsEnabled", [&] { return ZE_OptimizationIsEnabled(&b); }},
        {"ZE_HardwareGetVersion", [&] { return ZE_HardwareGetVersion(0, &u); }},
        {"ZE_GetDefaultProfile",
         [&] {
             ZuvEngineEvent event;
             return ZE_GetDefaultProfile(&event);
         }},
    };
    for (bool throwStd : {true, false}) {
        engine->throwStd = throwStd;
        for (const Call& c : calls) {
            int code = -1;
            const std::string log = logged([&] { code = c.call(); });
            EXPECT_EQ(code, ZE_FAILURE) << c.name;
            const std::string expected = throwStd
                                             ? std::string(c.name) + " - C++ exception: post failed on cue"
                                             : std::string("Unknown exception caught in ") + c.name;
            EXPECT_EQ(count(log, expected), 1) << c.name << "\n" << log;
        }
    }
    EXPECT_EQ(ZE_EngineDisconnect(), 0);

    // A failed assembly leaves no engine.
    setLocalEngineFactory([]() -> std::unique_ptr<ZuvEngine> { throw std::runtime_error("no zdk.cfg"); });
    std::string log = logged([] { EXPECT_EQ(ZE_EngineConnect(), ZE_FAILURE); });
    EXPECT_EQ(count(log, "ZE_EngineConnect - C++ exception: no zdk.cfg"), 1) << log;
    EXPECT_EQ(getEngineInstance(), nullptr);
    setLocalEngineFactory(nullptr);
}
