#include "engine/ZuvEngineThread.h"
#include "foundation/ParameterKey.h"
#include "model/DeviceEvents.h"
#include "model/EngineErrorCodes.h"
#include "model/ProfileManager.h"
#include "model/RequestEvent.h"
#include "model/ZuvEngineEvent.h"
#include "support/RecordingDetection.h"
#include "support/RecordingEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Zuvion;
using ZuvTest::DetectionScript;
using ZuvTest::RecordingDetection;
using ZuvTest::RecordingEngine;

namespace {

const std::vector<int> CHANNELS = {3, 4, 52};

std::unique_ptr<RequestEvent> request() {
    return std::make_unique<RequestEvent>();
}

// A started main thread over a recording engine, with a recording detection
// as its prototype.
class EngineThreadTest : public ::testing::Test {
protected:
    EngineThreadTest() {
        thread = std::make_unique<ZuvEngineThread>(std::make_unique<RecordingDetection>(script),
                                                   std::make_unique<BoostProfileManager>(), &engine);
        thread->start();
    }

    void addDevice(int deviceId, HashTableProfile* preloaded = nullptr,
                   const std::string& info = "serial:SN1") {
        thread->post(new DeviceAddedEvent(deviceId, 128, CHANNELS, info, preloaded));
    }
    void sendBlock(int deviceId, unsigned int samples, const std::string& info = "serial:SN1") {
        thread->post(new DataBlockEvent(deviceId, info, new Matrix<double>(3, samples)));
    }
    std::unique_ptr<ReplyEvent> ask(std::unique_ptr<RequestEvent> r) {
        thread->post(r.release());
        auto reply = engine.takeReply();
        if (!reply)
            ADD_FAILURE() << "no reply";
        return reply;
    }
    int code(std::unique_ptr<RequestEvent> r) {
        auto reply = ask(std::move(r));
        return reply ? reply->getCode() : -1;
    }
    // A round trip: everything posted before it has been handled when it
    // returns.
    unsigned int userCount() {
        auto r = request();
        r->makeUserCount();
        auto reply = ask(std::move(r));
        return reply ? reply->getInt() : 0;
    }
    // The output events published so far.
    std::vector<std::unique_ptr<ZuvEngineEvent>> outputs() {
        userCount();
        std::vector<std::unique_ptr<ZuvEngineEvent>> events;
        while (auto event = engine.takeOutput(0))
            events.push_back(std::move(event));
        return events;
    }
    std::vector<int> outputTypes() {
        std::vector<int> types;
        for (const auto& event : outputs())
            types.push_back(event->getType());
        return types;
    }
    int setParameter(unsigned int user, const std::string& key, float value) {
        auto r = request();
        r->makeSetParameter(user, key, value);
        return code(std::move(r));
    }
    // The stored value, or NAN when the request fails.
    float getParameter(unsigned int user, const std::string& key) {
        auto r = request();
        r->makeGetParameter(user, key);
        auto reply = ask(std::move(r));
        return reply && reply->getCode() == 0 ? reply->getFloat() : std::nanf("");
    }

    std::shared_ptr<DetectionScript> script = std::make_shared<DetectionScript>();
    RecordingEngine engine;
    std::unique_ptr<ZuvEngineThread> thread;
};

} // namespace

TEST_F(EngineThreadTest, ArrivalCreatesAUserAndRemovalPublishesItsProfile) {
    auto* preloaded = new HashTableProfile;
    preloaded->set(parameterKey("mentrix-activationLevel"), new ZuvVariant(3.0f));
    addDevice(21, preloaded);
    addDevice(22);

    auto events = outputs();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0]->getType(), ZE_PRELOADED_PROFILE) << "before the user-added event";
    EXPECT_EQ(events[0]->getUserId(), 0u);
    EXPECT_EQ(events[1]->getType(), ZE_USER_ADDED);
    EXPECT_EQ(events[1]->getUserId(), 0u);
    EXPECT_EQ(events[2]->getType(), ZE_USER_ADDED) << "no preloaded profile, no type 2";
    EXPECT_EQ(events[2]->getUserId(), 1u);
    EXPECT_EQ(engine.bufferUsers(), (std::map<int, int>{{0, 128}, {1, 128}}));
    EXPECT_FLOAT_EQ(getParameter(0, "mentrix-activationLevel"), 3.0f)
        << "the session holds the preloaded profile";

    auto bound = engine.takeAcquisitionPost(0);
    ASSERT_NE(bound, nullptr);
    ASSERT_EQ(bound->kind(), USER_BOUND_EVENT);
    EXPECT_EQ(static_cast<UserBoundEvent&>(*bound).getUserId(), 0);
    EXPECT_EQ(static_cast<UserBoundEvent&>(*bound).getDeviceId(), 21);

    // The user's clone was made from the prototype, given the engine, bound
    // to its session and initialised, then told the optimization setting.
    const std::vector<std::string> arrival = {"clone", "setEngine", "setSession", "init",
                                              "clearOptimization"};
    const auto calls = script->calls();
    ASSERT_GE(calls.size(), arrival.size());
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 5), arrival);

    thread->post(new DeviceRemovedEvent(21));
    events = outputs();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]->getType(), ZE_USER_REMOVED);
    EXPECT_EQ(events[0]->getUserId(), 0u);
    BoostProfileManager manager;
    HashTableProfile* restored = nullptr;
    ASSERT_EQ(manager.createProfileFromStr(*events[0]->getText(), &restored), 0);
    std::unique_ptr<HashTableProfile> owned(restored);
    ASSERT_NE(restored->get(parameterKey("mentrix-activationLevel")), nullptr);
    EXPECT_EQ(engine.bufferUsers(), (std::map<int, int>{{1, 128}}));
    EXPECT_EQ(userCount(), 1u);
    EXPECT_EQ(script->alive(), 2) << "the prototype and the remaining user's clone";
}

TEST_F(EngineThreadTest, AChangedStatePublishesACopyWithTheTimeOfTheSamplesProcessed) {
    addDevice(5);
    // The detection writes the block's width: 4, 4 (no change), then 5.
    script->setOnRun([](ZuvState& state, const Matrix<double>& block) {
        state.meditationScore = static_cast<float>(block.cols());
    });
    sendBlock(5, 4);
    sendBlock(5, 4);
    sendBlock(5, 5, "serial:SN1,headsetVersion:1400");

    auto events = outputs();
    ASSERT_EQ(events.size(), 3u); // user added, then two states
    ASSERT_EQ(events[1]->getType(), ZE_STATE_UPDATED);
    EXPECT_EQ(events[1]->getZuvState()->meditationScore, 4.0f);
    EXPECT_EQ(events[1]->getZuvState()->timeFromStart, 4.0f / 128.0f);
    ASSERT_EQ(events[2]->getType(), ZE_STATE_UPDATED);
    EXPECT_EQ(events[2]->getZuvState()->meditationScore, 5.0f);
    EXPECT_EQ(events[2]->getZuvState()->timeFromStart, 0.1015625f) << "13 samples at 128";
    EXPECT_EQ(script->count("run 4"), 2);

    // Each block brings the device information up to date.
    auto r = request();
    r->makeHardwareInfo(0);
    auto reply = ask(std::move(r));
    EXPECT_EQ(reply->getText(), "serial:SN1,headsetVersion:1400");
}

TEST_F(EngineThreadTest, SignalLevelsPublishOnlyAChangeOfClass) {
    addDevice(5);
    outputs();
    thread->post(new SignalLevelEvent(5, 100)); // 0.78125: none -> weak
    thread->post(new SignalLevelEvent(5, 101)); // 0.7890625: still weak
    auto events = outputs();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]->getType(), ZE_STATE_UPDATED);
    EXPECT_EQ(events[0]->getZuvState()->wirelessSignalStrength, 0.78125f);

    thread->post(new SignalLevelEvent(5, 128)); // 1.0: good
    thread->post(new SignalLevelEvent(5, 0));   // none
    events = outputs();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(ZS_GetWirelessSignalStatus(events[0]->getZuvState()), ZE_SIGNAL_GOOD);
    EXPECT_EQ(ZS_GetWirelessSignalStatus(events[1]->getZuvState()), ZE_SIGNAL_NONE);
}

TEST_F(EngineThreadTest, AnExceptionWhileHandlingAnEventIsPublishedAndTheThreadGoesOn) {
    addDevice(5);
    outputs();
    // Cues change only between round trips: the thread reads them as it runs.
    script->setRunThrows(DetectionScript::Throw::StdException);
    sendBlock(5, 4);
    userCount();
    script->setRunThrows(DetectionScript::Throw::Other);
    sendBlock(5, 4);
    auto events = outputs();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]->getType(), ZE_ERROR_EVENT);
    EXPECT_EQ(*events[0]->getText(), "Unhandled exception: run failed on cue");
    EXPECT_EQ(events[1]->getType(), ZE_ERROR_EVENT);
    EXPECT_EQ(*events[1]->getText(), "Unhandled exception: unknown exception");

    // A failed arrival leaves no user behind, and what later comes from
    // that device is dropped without a word on the output queue.
    script->setInitThrows(DetectionScript::Throw::StdException);
    addDevice(6);
    events = outputs();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(*events[0]->getText(), "Unhandled exception: init failed on cue");
    EXPECT_EQ(script->alive(), 2) << "the failed clone is gone";
    sendBlock(6, 4);
    thread->post(new SignalLevelEvent(6, 100));
    thread->post(new DeviceRemovedEvent(6));
    EXPECT_TRUE(outputs().empty());
    EXPECT_EQ(userCount(), 1u);
}

TEST_F(EngineThreadTest, ErrorsOfTheAcquisitionThreadReachTheOutputQueue) {
    auto error = std::make_unique<ZuvEngineEvent>();
    error->setError("Invalid input device configuration.");
    thread->post(error.release());
    auto events = outputs();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]->getType(), ZE_ERROR_EVENT);
    EXPECT_EQ(*events[0]->getText(), "Invalid input device configuration.");
}

// A profile that notes, as it goes, how many replies had gone out before.
class ProfileNotingReplies : public HashTableProfile {
public:
    ProfileNotingReplies(RecordingEngine& engine, int& repliesBefore)
        : m_engine(engine), m_repliesBefore(repliesBefore) {}
    ~ProfileNotingReplies() override { m_repliesBefore = static_cast<int>(m_engine.replies.size()); }

private:
    RecordingEngine& m_engine;
    int& m_repliesBefore;
};

TEST_F(EngineThreadTest, RequestsForAnUnknownUserGet0x400) {
    addDevice(5);
    // The request's profile was not taken over, so it goes with the request,
    // before the reply: whoever waits for the reply can then give back the
    // memory of a large profile.
    int repliesBefore = -1;
    auto setProfile = request();
    setProfile->makeSetUserProfile(1, new ProfileNotingReplies(engine, repliesBefore));
    EXPECT_EQ(code(std::move(setProfile)), ZE_NO_SUCH_USER);
    EXPECT_EQ(repliesBefore, 0);

    auto getProfile = request();
    getProfile->makeGetUserProfile(1);
    EXPECT_EQ(code(std::move(getProfile)), ZE_NO_SUCH_USER);
    EXPECT_EQ(setParameter(1, "mentrix-x", 1.0f), ZE_NO_SUCH_USER);
    auto getParameter = request();
    getParameter->makeGetParameter(1, "mentrix-x");
    EXPECT_EQ(code(std::move(getParameter)), ZE_NO_SUCH_USER);
    auto command = request();
    command->makeInputDeviceCommand(1, 2);
    EXPECT_EQ(code(std::move(command)), ZE_NO_SUCH_USER);
    auto info = request();
    info->makeHardwareInfo(0xffffffffu);
    EXPECT_EQ(code(std::move(info)), ZE_NO_SUCH_USER);
}

TEST_F(EngineThreadTest, ProfilesAreSwappedAndRead) {
    // The default profile is a new empty one, also with no device at all;
    // a new user's profile is empty too.
    for (unsigned int user : {0xffffu, 0u}) {
        if (user == 0)
            addDevice(5);
        auto r = request();
        r->makeGetUserProfile(user);
        auto reply = ask(std::move(r));
        ASSERT_EQ(reply->getCode(), 0);
        HashTableProfile* read = nullptr;
        ASSERT_EQ(BoostProfileManager().createProfileFromStr(reply->getText(), &read), 0);
        std::unique_ptr<HashTableProfile> owned(read);
        std::vector<std::string> keys;
        read->listKeys(keys);
        EXPECT_TRUE(keys.empty());
    }

    auto* replacement = new HashTableProfile;
    replacement->set(parameterKey("facior-sensitivity"), new ZuvVariant(0.25f));
    auto set = request();
    set->makeSetUserProfile(0, replacement);
    script->setInitAnswer(7);
    EXPECT_EQ(code(std::move(set)), 0) << "whatever init answers";
    EXPECT_FLOAT_EQ(getParameter(0, "facior-sensitivity"), 0.25f);
    EXPECT_EQ(script->count("stop"), 1);
    EXPECT_EQ(script->count("init"), 2);

    auto empty = request();
    empty->makeSetUserProfile(0, nullptr);
    EXPECT_EQ(code(std::move(empty)), ZE_INVALID_ARGUMENT);
    EXPECT_FLOAT_EQ(getParameter(0, "facior-sensitivity"), 0.25f) << "the profile stays";
    EXPECT_EQ(script->count("stop"), 1);
}

TEST_F(EngineThreadTest, AFailingRequestStillGetsExactlyOneReply) {
    addDevice(5);
    userCount();
    for (auto what : {DetectionScript::Throw::StdException, DetectionScript::Throw::Other}) {
        script->setInitThrows(what);
        auto r = request();
        r->makeSetUserProfile(0, new HashTableProfile);
        auto reply = ask(std::move(r));
        EXPECT_EQ(reply->getRequestType(), -1);
        EXPECT_EQ(reply->getCode(), 1);
    }
    EXPECT_EQ(engine.takeReply(0), nullptr);
    EXPECT_EQ(userCount(), 1u);
}

TEST(EngineThreadParameters, SetParameterFollowsPresenceLocksAndTheDetectionsCheck) {
    const std::string present = "mentrix-activationLevel";
    struct Case {
        const char* what;
        std::string key;
        float value;
        std::vector<std::string> locks; // plain texts locked in the profile
        int check;                      // the detection's answer
        int code;
        bool asked;  // the detection's check ran
        float after; // the value stored afterwards (NAN: none)
    };
    const float none = std::nanf("");
    const std::vector<Case> cases = {
        {"stored", present, 5.0f, {}, 0, 0, true, 5.0f},
        {"a reset reaches the detection without a key",
         "mentrix-resetDetection",
         1.0f,
         {},
         0x900,
         0,
         true,
         none},
        {"a missing key", "mentrix-trainingControl", 1.0f, {}, 0, 0x302, false, none},
        {"a locked suite locks the reset key",
         "mentrix-resetDetection",
         1.0f,
         {"mentrix"},
         0,
         0x303,
         false,
         none},
        {"a locked suite", present, 5.0f, {"mentrix"}, 0, 0x303, false, 3.0f},
        {"presence comes before the suite lock",
         "mentrix-trainingControl",
         1.0f,
         {"mentrix"},
         0,
         0x302,
         false,
         none},
        {"a locked key", present, 5.0f, {parameterKey(present)}, 0, 0x303, false, 3.0f},
        {"handled by the detection", present, 5.0f, {}, 0x900, 0, true, 3.0f},
        {"disabled by optimization", present, 5.0f, {}, 0x800, 0x800, true, 3.0f},
        {"a refusal of the detection", present, 5.0f, {}, 0x305, 0x305, true, 3.0f},
        {"not a number", present, std::nanf(""), {}, 0, 0x301, false, 3.0f},
        {"infinite", present, std::numeric_limits<float>::infinity(), {}, 0, 0x301, false, 3.0f},
        {"no hyphen: present", "plain", 2.0f, {"plain"}, 0, 0, true, 2.0f},
        {"no hyphen: key lock", "plain", 2.0f, {parameterKey("plain")}, 0, 0x303, false, 1.0f},
        {"no hyphen: missing", "plainer", 2.0f, {}, 0, 0x302, false, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto script = std::make_shared<DetectionScript>();
        RecordingEngine engine;
        ZuvEngineThread thread(std::make_unique<RecordingDetection>(script),
                               std::make_unique<BoostProfileManager>(), &engine);
        thread.start();
        auto* profile = new HashTableProfile;
        profile->set(parameterKey(present), new ZuvVariant(3.0f));
        profile->set(parameterKey("plain"), new ZuvVariant(1.0f));
        for (const std::string& lock : c.locks)
            profile->lockKey(lock);
        thread.post(new DeviceAddedEvent(1, 128, CHANNELS, "", profile));
        script->setCheckAnswer(c.check);

        auto set = std::make_unique<RequestEvent>();
        set->makeSetParameter(0, c.key, c.value);
        thread.post(set.release());
        auto reply = engine.takeReply();
        ASSERT_NE(reply, nullptr);
        EXPECT_EQ(reply->getCode(), c.code);

        const auto checked = script->checked();
        EXPECT_EQ(checked.size(), c.asked ? 1u : 0u);
        if (c.asked && !checked.empty()) {
            EXPECT_EQ(checked[0].first, parameterKey(c.key)) << "the hashed key";
            EXPECT_EQ(checked[0].second, c.value);
        }
        // The detection hears of a stored value, after its check.
        const bool stored = c.asked && c.check == 0;
        EXPECT_EQ(script->changed().size(), stored ? 1u : 0u);
        if (stored) {
            EXPECT_EQ(script->calls().back(), "parameterChanged");
        }

        auto get = std::make_unique<RequestEvent>();
        get->makeGetParameter(0, c.key);
        thread.post(get.release());
        auto read = engine.takeReply();
        ASSERT_NE(read, nullptr);
        if (std::isnan(c.after)) {
            EXPECT_EQ(read->getCode(), ZE_INVALID_ARGUMENT);
        } else {
            EXPECT_EQ(read->getCode(), 0);
            EXPECT_EQ(read->getFloat(), c.after);
        }
    }
}

TEST_F(EngineThreadTest, DeviceCommandsGoToTheAcquisitionThreadAndWaitForTheirResult) {
    addDevice(9);
    userCount();
    engine.takeAcquisitionPost(); // the user binding

    auto send = [&](unsigned int number) {
        auto r = request();
        r->makeInputDeviceCommand(0, number);
        return code(std::move(r));
    };

    engine.setCommandAnswer([](const DeviceCommandEvent& c) { RecordingEngine::answer(c, 0); });
    EXPECT_EQ(send(2), 0);
    auto posted = engine.takeAcquisitionPost(0);
    ASSERT_NE(posted, nullptr);
    ASSERT_EQ(posted->kind(), DEVICE_COMMAND_EVENT);
    EXPECT_EQ(static_cast<DeviceCommandEvent&>(*posted).getCommand(), "spd,2");
    EXPECT_EQ(static_cast<DeviceCommandEvent&>(*posted).getDeviceId(), 9);

    engine.setCommandAnswer([](const DeviceCommandEvent& c) { RecordingEngine::answer(c, 1); });
    EXPECT_EQ(send(4), 1) << "the device failed the command";
    engine.takeAcquisitionPost(0);

    // Outside 1 to 4 nothing is sent.
    for (unsigned int number : {0u, 5u, 58u, 0xffffffffu})
        EXPECT_EQ(send(number), 1) << number;
    EXPECT_EQ(engine.takeAcquisitionPost(0), nullptr);
}

TEST_F(EngineThreadTest, AnUnansweredDeviceCommandFailsAndItsLateResultIsDropped) {
    addDevice(9);
    auto send = [&](unsigned int number) {
        auto r = request();
        r->makeInputDeviceCommand(0, number);
        return code(std::move(r));
    };
    EXPECT_EQ(send(2), 1) << "no answer within the wait";

    // The next command first meets the late (failed) result of the first.
    engine.setCommandAnswer([](const DeviceCommandEvent& c) {
        auto late = std::make_unique<DeviceCommandResultEvent>(c.getSequence() - 1);
        late->setStatus(1);
        c.getReplyQueue()->push(late.release());
        RecordingEngine::answer(c, 0);
    });
    EXPECT_EQ(send(3), 0);
}

TEST_F(EngineThreadTest, OptimizationIsKeptAndAppliedToEveryUser) {
    addDevice(1);
    addDevice(2);
    OptimizationParam_s setting;
    setting.enabled = true;
    setting.moodraVitalBits = 5;
    auto set = request();
    set->makeSetOptimization(setting);
    EXPECT_EQ(code(std::move(set)), 0);
    EXPECT_EQ(script->applied().size(), 2u) << "both users";

    auto get = request();
    get->makeGetOptimization();
    auto reply = ask(std::move(get));
    EXPECT_EQ(reply->getOptimization(), setting);

    addDevice(3);
    userCount();
    ASSERT_EQ(script->applied().size(), 3u) << "a new user gets the current setting";
    EXPECT_EQ(script->applied().back().moodraVitalBits, 5u);

    auto clear = request();
    clear->makeSetOptimization(OptimizationParam_s{});
    EXPECT_EQ(code(std::move(clear)), 0);
    // Two clears at the first two arrivals, one per user now.
    EXPECT_EQ(script->count("clearOptimization"), 2 + 3);
}

TEST_F(EngineThreadTest, OtherRequestTypesSucceedWithNothingDone) {
    addDevice(1);
    for (int type : {GYRO_DELTA, GYRO_REZERO}) {
        auto r = request();
        if (type == GYRO_DELTA)
            r->makeGyroDelta(0);
        else
            r->makeGyroReZero(0);
        auto reply = ask(std::move(r));
        EXPECT_EQ(reply->getRequestType(), type);
        EXPECT_EQ(reply->getCode(), 0);
        int x = -1, y = -1;
        reply->getValuePair(x, y);
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 0);
    }
    // A request of no known type (a default-made one has type 0).
    auto unknown = request();
    EXPECT_EQ(code(std::move(unknown)), 0);
}

TEST(EngineThreadLifecycle, DestroyingARunningThreadHandlesWhatWasPostedThenFreesEverything) {
    auto script = std::make_shared<DetectionScript>();
    RecordingEngine engine;
    {
        ZuvEngineThread thread(std::make_unique<RecordingDetection>(script),
                               std::make_unique<BoostProfileManager>(), &engine, ZuvEngineThread::THREAD_NAME,
                               true);
        EXPECT_STREQ(thread.name(), "ZuvEngine Main Thread");
        thread.post(new DeviceAddedEvent(1, 128, CHANNELS, "", nullptr));
        thread.post(new DeviceAddedEvent(2, 128, CHANNELS, "", nullptr));
    }
    EXPECT_EQ(engine.outputs.size(), 2u) << "both arrivals were handled before the end";
    EXPECT_EQ(script->alive(), 0) << "sessions and prototype are gone";
    EXPECT_EQ(script->count("stop"), 2);
}

TEST(EngineThreadLifecycle, RefusesMissingParts) {
    RecordingEngine engine;
    auto script = std::make_shared<DetectionScript>();
    EXPECT_THROW(ZuvEngineThread(nullptr, std::make_unique<BoostProfileManager>(), &engine),
                 std::invalid_argument);
    EXPECT_THROW(ZuvEngineThread(std::make_unique<RecordingDetection>(script), nullptr, &engine),
                 std::invalid_argument);
    EXPECT_THROW(ZuvEngineThread(std::make_unique<RecordingDetection>(script),
                                 std::make_unique<BoostProfileManager>(), nullptr),
                 std::invalid_argument);
    EXPECT_EQ(script->alive(), 0);
}
