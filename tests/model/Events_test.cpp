#include "model/Archives.h"
#include "model/DeviceEvents.h"
#include "model/RequestEvent.h"
#include "model/ZuvEngineEvent.h"
#include "model/ZuvProfile.h"
#include "support/CountedProfile.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

using namespace Zuvion;

namespace {

using ZuvTest::CountedProfile;

void expectInitialOptimization(const OptimizationParam_s& o) {
    EXPECT_FALSE(o.enabled);
    EXPECT_EQ(o.faciorVitalBits, 0xffffffffu);
    EXPECT_EQ(o.moodraVitalBits, 0xffffffffu);
    EXPECT_EQ(o.mentrixVitalBits, 0xffffffffu);
}

} // namespace

TEST(RequestEvent, FreshRequestAndReplyDefaults) {
    RequestEvent request;
    EXPECT_EQ(request.kind(), REQUEST_EVENT);
    EXPECT_EQ(request.getType(), 0);
    unsigned user = 9;
    std::string key = "x";
    float value = 1;
    request.getParameterArgs(user, key, value);
    EXPECT_EQ(user, 0u);
    EXPECT_EQ(key, "");
    EXPECT_EQ(value, 0.0f);
    HashTableProfile* profile = reinterpret_cast<HashTableProfile*>(&user);
    request.getProfileArgs(user, profile);
    EXPECT_EQ(profile, nullptr);
    expectInitialOptimization(request.getOptimization());

    std::unique_ptr<ReplyEvent> reply(request.makeReply(0x302));
    EXPECT_EQ(reply->kind(), REPLY_EVENT);
    EXPECT_EQ(reply->getRequestType(), 0);
    EXPECT_EQ(reply->getCode(), 0x302);
    EXPECT_EQ(reply->getText(), "");
    EXPECT_EQ(reply->getFloat(), 0.0f);
    EXPECT_EQ(reply->getInt(), 0u);
    int x = 5, y = 5;
    reply->getValuePair(x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    expectInitialOptimization(reply->getOptimization());
}

TEST(RequestEvent, MakersSetTheirFieldsAndKeepTheOthers) {
    RequestEvent request;
    request.makeSetParameter(3, "mentrix-trainingControl", 2.5f);
    EXPECT_EQ(request.getType(), SET_PARAMETER);

    request.makeGetUserProfile(4); // keeps key and value
    EXPECT_EQ(request.getType(), GET_USER_PROFILE);
    unsigned user = 0;
    std::string key;
    float value = 0;
    request.getParameterArgs(user, key, value);
    EXPECT_EQ(user, 4u);
    EXPECT_EQ(key, "mentrix-trainingControl");
    EXPECT_EQ(value, 2.5f);

    request.makeGetParameter(5, "ntfacior-slider_flag");
    EXPECT_EQ(request.getType(), GET_PARAMETER);
    request.getParameterKey(user, key);
    EXPECT_EQ(user, 5u);
    EXPECT_EQ(key, "ntfacior-slider_flag");

    struct Case {
        void (*make)(RequestEvent&);
        int type;
        unsigned user;
    } cases[] = {
        {[](RequestEvent& r) { r.makeUserCount(); }, USER_COUNT, 5},
        {[](RequestEvent& r) { r.makeHardwareInfo(6); }, HARDWARE_INFO, 6},
        {[](RequestEvent& r) { r.makeGyroDelta(7); }, GYRO_DELTA, 7},
        {[](RequestEvent& r) { r.makeGyroReZero(8); }, GYRO_REZERO, 8},
        {[](RequestEvent& r) { r.makeGetOptimization(); }, GET_OPTIMIZATION, 8},
    };
    for (const Case& c : cases) {
        c.make(request);
        EXPECT_EQ(request.getType(), c.type);
        request.getUserId(user);
        EXPECT_EQ(user, c.user) << c.type;
    }

    OptimizationParam_s setting;
    setting.enabled = true;
    setting.faciorVitalBits = 0x20;
    setting.moodraVitalBits = 0;
    setting.mentrixVitalBits = 0x6;
    request.makeSetOptimization(setting);
    EXPECT_EQ(request.getType(), SET_OPTIMIZATION);
    EXPECT_EQ(request.getOptimization(), setting);
    std::unique_ptr<ReplyEvent> reply(request.makeReply(0));
    EXPECT_EQ(reply->getRequestType(), SET_OPTIMIZATION);
}

TEST(RequestEvent, DeviceCommandTravelsAsAFloatAndIsReadBackSaturated) {
    RequestEvent request;
    request.makeInputDeviceCommand(2, 3000000000u);
    EXPECT_EQ(request.getType(), INPUT_DEVICE_COMMAND);
    unsigned user = 0;
    std::string key;
    float value = 0;
    request.getParameterArgs(user, key, value);
    EXPECT_EQ(value, 3000000000.0f); // unsigned, not a negative int
    int command = 0;
    request.getDeviceCommandArgs(user, command);
    EXPECT_EQ(user, 2u);
    EXPECT_EQ(command, INT_MAX);

    struct Case {
        float value;
        int command;
    } cases[] = {
        {2.9f, 2}, {-2.9f, -2}, {4.0f, 4}, {std::numeric_limits<float>::quiet_NaN(), 0}, {-1e20f, INT_MIN}};
    for (const Case& c : cases) {
        request.makeSetParameter(2, "", c.value);
        request.getDeviceCommandArgs(user, command);
        EXPECT_EQ(command, c.command) << c.value;
    }
}

TEST(RequestEvent, CarriedProfileIsFreedUnlessTakenOver) {
    int deleted = 0;
    {
        RequestEvent dropped;
        dropped.makeSetUserProfile(1, new CountedProfile(deleted));
    }
    EXPECT_EQ(deleted, 1);

    // A second profile replaces the first, which is freed; the same one
    // again is kept.
    auto* first = new CountedProfile(deleted);
    auto* second = new CountedProfile(deleted);
    std::unique_ptr<HashTableProfile> taken;
    {
        RequestEvent request;
        request.makeSetUserProfile(1, first);
        request.makeSetUserProfile(1, second);
        EXPECT_EQ(deleted, 2);
        request.makeSetUserProfile(3, second);
        EXPECT_EQ(deleted, 2);
        unsigned user = 0;
        HashTableProfile* profile = nullptr;
        request.getProfileArgs(user, profile);
        EXPECT_EQ(user, 3u);
        EXPECT_EQ(profile, second);
        taken.reset(request.takeProfile());
        EXPECT_EQ(request.takeProfile(), nullptr);
    }
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(taken.get(), second);
    taken.reset();
    EXPECT_EQ(deleted, 3);
}

TEST(DeviceEvents, PreloadedProfileIsFreedUnlessTakenOver) {
    int deleted = 0;
    { DeviceAddedEvent dropped(1, 128, {3, 4}, "info", new CountedProfile(deleted)); }
    EXPECT_EQ(deleted, 1);

    auto* profile = new CountedProfile(deleted);
    std::unique_ptr<HashTableProfile> taken;
    {
        DeviceAddedEvent added(7, 128, {3, 4, 52}, "headset", profile);
        EXPECT_EQ(added.kind(), DEVICE_ADDED_EVENT);
        EXPECT_EQ(added.getDeviceId(), 7);
        EXPECT_EQ(added.getSamplingRate(), 128);
        EXPECT_EQ(added.getChannels(), (std::vector<int>{3, 4, 52}));
        EXPECT_EQ(added.getDeviceInfo(), "headset");
        EXPECT_EQ(added.getPreloadedProfile(), profile);
        taken.reset(added.takePreloadedProfile());
        EXPECT_EQ(added.getPreloadedProfile(), nullptr);
    }
    EXPECT_EQ(deleted, 1);
    DeviceAddedEvent withoutProfile(8, 128, {}, "", nullptr);
    EXPECT_EQ(withoutProfile.getPreloadedProfile(), nullptr);
}

TEST(DeviceEvents, RecordsCarryTheirFields) {
    auto* samples = new Matrix<double>(2, 4);
    (*samples)(1, 3) = 5.0;
    DataBlockEvent block(3, "info", samples);
    EXPECT_EQ(block.kind(), DATA_BLOCK_EVENT);
    EXPECT_EQ(block.getDeviceId(), 3);
    EXPECT_EQ(block.getDeviceInfo(), "info");
    EXPECT_EQ(block.getSamples(), samples);

    DeviceRemovedEvent removed(4);
    EXPECT_EQ(removed.kind(), DEVICE_REMOVED_EVENT);
    EXPECT_EQ(removed.getDeviceId(), 4);
    SignalLevelEvent level(5, 101);
    EXPECT_EQ(level.kind(), SIGNAL_LEVEL_EVENT);
    EXPECT_EQ(level.getDeviceId(), 5);
    EXPECT_EQ(level.getLevel(), 101);
    UserBoundEvent bound(1, 6);
    EXPECT_EQ(bound.kind(), USER_BOUND_EVENT);
    EXPECT_EQ(bound.getUserId(), 1);
    EXPECT_EQ(bound.getDeviceId(), 6);
    EXPECT_EQ(QuitEvent().kind(), QUIT_EVENT);

    DeviceCommandResultEvent result(12);
    EXPECT_EQ(result.kind(), DEVICE_COMMAND_RESULT_EVENT);
    EXPECT_EQ(result.getSequence(), 12);
    EXPECT_EQ(result.getStatus(), 0);
    EXPECT_EQ(result.getResult().type(), ZuvVariant::Type::Int);
    EXPECT_EQ(result.getResult().toInt(), 0);
    result.setResult(ZuvVariant(std::string("ok")));
    result.setStatus(1);
    EXPECT_EQ(*result.getResult().toString(), "ok");
    EXPECT_EQ(result.getStatus(), 1);
}

TEST(DeviceEvents, CommandsTakeConsecutiveSequenceNumbers) {
    int marker = 0;
    auto* queue = reinterpret_cast<ZuvEventQueue*>(&marker); // only carried, never used
    DeviceCommandEvent first(2, queue, "spd,2");
    DeviceCommandEvent second(2, nullptr, "spd,3");
    DeviceCommandEvent third(9, nullptr, "");
    EXPECT_EQ(first.kind(), DEVICE_COMMAND_EVENT);
    EXPECT_EQ(second.getSequence(), first.getSequence() + 1);
    EXPECT_EQ(third.getSequence(), first.getSequence() + 2);
    EXPECT_EQ(first.getReplyQueue(), queue);
    EXPECT_EQ(first.getCommand(), "spd,2");
    EXPECT_EQ(third.getDeviceId(), 9);
}

TEST(ZuvEngineEvent, SettersStoreTypeUserAndOwnedPayload) {
    ZuvEngineEvent event;
    EXPECT_EQ(event.kind(), ENGINE_EVENT);
    EXPECT_EQ(event.getType(), 0);
    EXPECT_EQ(event.getUserId(), 0u);
    EXPECT_EQ(event.getText(), nullptr);
    EXPECT_EQ(event.getZuvState(), nullptr);

    event.setProfile(0xffff, std::string("bytes\0with nul", 14));
    EXPECT_EQ(event.getType(), ZE_PROFILE_EVENT);
    EXPECT_EQ(event.getUserId(), 0xffffu);
    ASSERT_NE(event.getText(), nullptr);
    EXPECT_EQ(*event.getText(), std::string("bytes\0with nul", 14));

    event.setError(*event.getText()); // a source inside the old payload
    EXPECT_EQ(event.getType(), ZE_ERROR_EVENT);
    EXPECT_EQ(event.getUserId(), 0u);
    EXPECT_EQ(event.getText()->size(), 14u);

    ZuvState state;
    ZS_Init(&state);
    ZS_MentrixSetCurrentAction(&state, 4);
    event.setStateUpdated(2, &state);
    event.setStateUpdated(3, &state); // the first copy is released
    EXPECT_EQ(event.getText(), nullptr);
    ASSERT_NE(event.getZuvState(), nullptr);
    EXPECT_NE(event.getZuvState(), &state);
    ZS_MentrixSetCurrentAction(&state, 8);
    EXPECT_EQ(ZS_MentrixGetCurrentAction(event.getZuvState()), 4);
    EXPECT_EQ(event.getUserId(), 3u);

    event.setMentrixEvent(4, ZE_MENTRIX_TRAINING_SUCCEEDED);
    event.setFaciorEvent(5, ZE_FACIOR_TRAINING_STARTED);
    EXPECT_EQ(event.getType(), ZE_FACIOR_EVENT);
    EXPECT_EQ(event.getMentrixEvent(), ZE_MENTRIX_TRAINING_SUCCEEDED); // left as it was
    EXPECT_EQ(event.getFaciorEvent(), ZE_FACIOR_TRAINING_STARTED);
    EXPECT_EQ(event.getZuvState(), nullptr);

    struct Case {
        void (*set)(ZuvEngineEvent&);
        int type;
    } plain[] = {
        {[](ZuvEngineEvent& e) { e.setPreloadedProfile(6); }, ZE_PRELOADED_PROFILE},
        {[](ZuvEngineEvent& e) { e.setUserAdded(6); }, ZE_USER_ADDED},
        {[](ZuvEngineEvent& e) { e.setInternalStateChanged(6); }, ZE_INTERNAL_STATE_CHANGED},
    };
    for (const Case& c : plain) {
        event.setUserRemoved(1, "profile");
        c.set(event);
        EXPECT_EQ(event.getType(), c.type);
        EXPECT_EQ(event.getUserId(), 6u);
        EXPECT_EQ(event.getText(), nullptr);
    }
}

TEST(ZuvEngineEvent, AssignmentDeepCopiesThePayload) {
    ZuvState state;
    ZS_Init(&state);
    ZS_SetTimeFromStart(&state, 2.0f);
    ZuvEngineEvent source;
    source.setStateUpdated(7, &state);

    ZuvEngineEvent target;
    target.setUserRemoved(1, "old bytes");
    target = source;
    EXPECT_EQ(target.getType(), ZE_STATE_UPDATED);
    EXPECT_EQ(target.getUserId(), 7u);
    ASSERT_NE(target.getZuvState(), nullptr);
    EXPECT_NE(target.getZuvState(), source.getZuvState());
    EXPECT_EQ(std::memcmp(target.getZuvState(), &state, sizeof state), 0);
    source.setUserAdded(2); // frees the source's copy; the target keeps its own
    EXPECT_EQ(target.getZuvState()->timeFromStart, 2.0f);

    ZuvEngineEvent mentrix;
    mentrix.setMentrixEvent(9, ZE_MENTRIX_SIGNATURE_UPDATED);
    ZuvEngineEvent copy(mentrix);
    EXPECT_EQ(copy.getType(), ZE_MENTRIX_EVENT);
    EXPECT_EQ(copy.getUserId(), 9u);
    EXPECT_EQ(copy.getMentrixEvent(), ZE_MENTRIX_SIGNATURE_UPDATED);

    ZuvEngineEvent text;
    text.setUserRemoved(3, "profile bytes");
    copy = text;
    EXPECT_EQ(*copy.getText(), "profile bytes");
    EXPECT_NE(copy.getText(), text.getText());
    ZuvEngineEvent& alias = copy;
    copy = alias;
    EXPECT_EQ(*copy.getText(), "profile bytes");

    ZuvEngineEvent fresh; // a type outside the table has no payload
    copy = fresh;
    EXPECT_EQ(copy.getType(), 0);
    EXPECT_EQ(copy.getText(), nullptr);
}

namespace {

// An engine event as a peer may send it: any type, any codes, any user.
std::unique_ptr<ZuvEngineEvent> eventFromWire(int type, int mentrix, int facior, unsigned int user) {
    ZuvEventPackage package;
    packageFromText("22 serialization::archive 18 0 0 7 0 1 0 0 7 " + std::to_string(type) + " " +
                        std::to_string(mentrix) + " " + std::to_string(facior) + " " + std::to_string(user),
                    package);
    return std::unique_ptr<ZuvEngineEvent>(static_cast<ZuvEngineEvent*>(package.event));
}

} // namespace

TEST(ZuvEngineEvent, AssignmentCopiesTheUserAndBothCodesOfEveryType) {
    // Types the API lists and types it does not, some with user bits: the
    // copy never keeps the user or a code of the event it held before.
    for (const int type : {int{ZE_USER_ADDED}, int{ZE_INTERNAL_STATE_CHANGED}, 0x30, 0x840, 0x4000, 0}) {
        const auto source = eventFromWire(type, 0, 0, 9);
        ZuvEngineEvent held;
        held.setMentrixEvent(3, ZE_MENTRIX_TRAINING_STARTED);
        held.setFaciorEvent(3, ZE_FACIOR_TRAINING_SUCCEEDED);
        held = *source;
        EXPECT_EQ(held.getType(), type);
        EXPECT_EQ(held.getUserId(), 9u) << "type " << type;
        EXPECT_EQ(held.getMentrixEvent(), 0) << "type " << type;
        EXPECT_EQ(held.getFaciorEvent(), 0) << "type " << type;
    }
    // The codes of an unlisted type travel on with it.
    const auto coded = eventFromWire(0x30, 4, 6, 2);
    ZuvEngineEvent copy(*coded);
    EXPECT_EQ(copy.getMentrixEvent(), 4);
    EXPECT_EQ(copy.getFaciorEvent(), 6);
    EXPECT_EQ(copy.getUserId(), 2u);
}

TEST(EventTypeFilter, AcceptsEngineEventsOfItsTypesOnly) {
    EventTypeFilter userEvents(ZE_USER_EVENT_MASK);
    ZuvEngineEvent event;
    ZuvState state;
    ZS_Init(&state);
    event.setStateUpdated(0, &state);
    EXPECT_TRUE(userEvents.test(event));
    event.setError("boom");
    EXPECT_FALSE(userEvents.test(event));
    event.setInternalStateChanged(1);
    EXPECT_TRUE(userEvents.test(event));
    EXPECT_FALSE(EventTypeFilter(ZE_STATE_UPDATED).test(event));
    EXPECT_FALSE(userEvents.test(ReplyEvent(ZE_STATE_UPDATED, 0)));
    EXPECT_FALSE(userEvents.test(QuitEvent()));
}
