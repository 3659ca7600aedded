#include "model/state/ZuvState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace {

struct StateDeleter {
    void operator()(ZuvState* s) const { ZS_Free(s); }
};
using StatePtr = std::unique_ptr<ZuvState, StateDeleter>;

StatePtr makeState() {
    return StatePtr(ZS_Create());
}

} // namespace

TEST(ZuvState, FieldOffsetsFollowTheRecordFormat) {
    struct Offset {
        size_t actual;
        size_t expected;
        const char* name;
    } offsets[] = {
#define AT(field, offset) {offsetof(ZuvState, field), offset, #field}
        AT(leftEyelid, 0x000),
        AT(rightEyelid, 0x004),
        AT(eyeLocX, 0x008),
        AT(eyeLocY, 0x00C),
        AT(upperFaceType, 0x010),
        AT(upperFacePower, 0x014),
        AT(lowerFaceType, 0x018),
        AT(lowerFacePower, 0x01C),
        AT(enoughTrainingData, 0x020),
        AT(isEyeLidActive, 0x024),
        AT(isEyeMovementActive, 0x028),
        AT(isUpperFaceActive, 0x02C),
        AT(isLowerFaceActive, 0x030),
        AT(faciorReserved, 0x034),
        AT(instGrad, 0x070),
        AT(instScaledGrad, 0x074),
        AT(longTermGrad, 0x078),
        AT(longTermScaledGrad, 0x07C),
        AT(band1Grad, 0x080),
        AT(band2Grad, 0x084),
        AT(instSwp, 0x088),
        AT(instScaledSwp, 0x08C),
        AT(longTermSwp, 0x090),
        AT(longTermScaledSwp, 0x094),
        AT(band1Swp, 0x098),
        AT(band2Swp, 0x09C),
        AT(isExcitementActive, 0x0A0),
        AT(meditationScore, 0x0A4),
        AT(isMeditationActive, 0x0A8),
        AT(frustrationScore1, 0x0AC),
        AT(frustrationScore2, 0x0B0),
        AT(isFrustrationActive, 0x0B4),
        AT(engagementBoredomScore, 0x0B8),
        AT(isEngagementBoredomActive, 0x0BC),
        AT(moodraReserved, 0x0C0),
        AT(actionLabel, 0x0D4),
        AT(actionPower, 0x0D8),
        AT(levelRating, 0x0DC),
        AT(isActive, 0x0E0),
        AT(channelSignalFlags, 0x0E4),
        AT(mentrixReserved, 0x124),
        AT(actionSkills, 0x134),
        AT(timeFromStart, 0x138),
        AT(wirelessSignalStrength, 0x13C),
        AT(headsetOn, 0x140),
        AT(signalQualityLen, 0x144),
        AT(signalQualityData, 0x148),
        AT(engineReserved, 0x1E8),
        AT(batteryLevel, 0x1FC),
#undef AT
    };
    for (const Offset& o : offsets)
        EXPECT_EQ(o.actual, o.expected) << o.name;
    EXPECT_EQ(sizeof(ZuvState), 512u);
}

TEST(ZuvState, FreshRecordIsZeroExceptNeutralActionAndUnknownBattery) {
    StatePtr s = makeState();
    ASSERT_TRUE(s);
    unsigned char expected[512] = {};
    const int32_t one = 1, minusOne = -1;
    std::memcpy(expected + 0x0D4, &one, 4);
    std::memcpy(expected + 0x1FC, &minusOne, 4);
    EXPECT_EQ(std::memcmp(s.get(), expected, 512), 0);

    EXPECT_EQ(ZS_MentrixGetCurrentAction(s.get()), 1);
    int level = 7, maxLevel = 0;
    ZS_GetBatteryChargeLevel(s.get(), &level, &maxLevel);
    EXPECT_EQ(level, -1);
    EXPECT_EQ(maxLevel, 5);
    EXPECT_EQ(ZS_GetWirelessSignalStatus(s.get()), ZE_SIGNAL_NONE);
    EXPECT_EQ(ZS_GetNumContactQualityChannels(s.get()), 18);
    EXPECT_EQ(ZS_FaciorIsActive(s.get(), 1), 1); // neutral, even in a zeroed record
    EXPECT_EQ(ZS_FaciorIsEyesOpen(s.get()), 1);

    // Init restores a dirty record; Copy duplicates all 512 bytes.
    StatePtr other = makeState();
    std::memset(other.get(), 0x5A, sizeof(ZuvState));
    ZS_Copy(s.get(), other.get());
    EXPECT_EQ(std::memcmp(s.get(), other.get(), 512), 0);
    ZS_Init(s.get());
    EXPECT_EQ(std::memcmp(s.get(), expected, 512), 0);
}

TEST(ZuvState, TimeFromStartIsScaledToTheHeadsetRate) {
    StatePtr s = makeState();
    ZS_SetTimeFromStart(s.get(), 1.0f);
    EXPECT_EQ(ZS_GetTimeFromStart(s.get()), static_cast<float>(128.0 / 127.88999938964844));
    EXPECT_NEAR(ZS_GetTimeFromStart(s.get()), 1.00086, 1e-6);
    ZS_SetTimeFromStart(s.get(), 127.89f);
    EXPECT_EQ(ZS_GetTimeFromStart(s.get()), 128.0f);
}

TEST(ZuvState, WirelessSignalClassesAtTheirBoundaries) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float strength;
        ZE_SignalStrength_t expected;
    } cases[] = {
        {-0.5f, ZE_SIGNAL_NONE},
        {0.0f, ZE_SIGNAL_NONE},
        {1e-6f, ZE_SIGNAL_WEAK},
        {0.5f, ZE_SIGNAL_WEAK},
        {0.78f, ZE_SIGNAL_WEAK},
        // The float 0.79 lies just above the double 0.79.
        {0.79f, ZE_SIGNAL_GOOD},
        {0.8f, ZE_SIGNAL_GOOD},
        {1.0f, ZE_SIGNAL_GOOD},
        {1.0000001f, ZE_SIGNAL_NONE},
        {1.5f, ZE_SIGNAL_NONE},
        {inf, ZE_SIGNAL_NONE},
        {nan, ZE_SIGNAL_NONE},
    };
    StatePtr s = makeState();
    for (const Case& c : cases) {
        ZS_SetWirelessSignalStrength(s.get(), c.strength);
        EXPECT_EQ(ZS_GetWirelessSignalStatus(s.get()), c.expected) << c.strength;
    }
}

TEST(ZuvState, ContactQualityNeverReadsOrWritesOutsideTheRecord) {
    StatePtr s = makeState();
    std::vector<int> values(60);
    for (int i = 0; i < 60; ++i)
        values[i] = i % 5;

    ZS_SetContactQuality(s.get(), 60, values.data());
    EXPECT_EQ(s->signalQualityLen, 40);
    EXPECT_EQ(s->signalQualityData[39], 39 % 5);
    for (int word : s->engineReserved)
        EXPECT_EQ(word, 0);
    EXPECT_EQ(s->batteryLevel, -1);

    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(ZS_GetContactQuality(s.get(), i), i % 5);
    for (int index : {-1, 18, 39, 40, 1000000})
        EXPECT_EQ(ZS_GetContactQuality(s.get(), index), ZE_CQ_NO_SIGNAL) << index;

    ZS_SetContactQuality(s.get(), -3, values.data());
    EXPECT_EQ(s->signalQualityLen, 0);
    ZS_SetContactQuality(s.get(), 20, values.data());
    EXPECT_EQ(s->signalQualityLen, 20);
}

TEST(ZuvState, ContactQualityFromAllChannelsCopiesAtMostEighteen) {
    StatePtr s = makeState();
    int values[40];
    for (int i = 0; i < 40; ++i)
        values[i] = 100 + i;
    ZS_SetContactQuality(s.get(), 40, values);

    struct Case {
        int count;
        int expected;
    } cases[] = {{30, 18}, {-1, 18}, {18, 18}, {5, 5}, {0, 0}};
    for (const Case& c : cases) {
        int out[40];
        std::fill(std::begin(out), std::end(out), -7);
        EXPECT_EQ(ZS_GetContactQualityFromAllChannels(s.get(), out, c.count), c.expected) << c.count;
        for (int i = 0; i < 40; ++i)
            EXPECT_EQ(out[i], i < c.expected ? 100 + i : -7) << c.count << " entry " << i;
    }
}

TEST(ZuvState, ActionSkillsPackOneByteEach) {
    StatePtr s = makeState();
    ZS_MentrixSetActionSkills(s.get(), 1, 2, 3, 4);
    unsigned char bytes[4];
    std::memcpy(bytes, reinterpret_cast<const unsigned char*>(s.get()) + 0x134, 4);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[1], 2);
    EXPECT_EQ(bytes[2], 3);
    EXPECT_EQ(bytes[3], 4);

    unsigned a = 0, b = 0, c = 0, d = 0;
    ZS_MentrixGetActionSkills(s.get(), &a, &b, &c, &d);
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 2u);
    EXPECT_EQ(c, 3u);
    EXPECT_EQ(d, 4u);

    // The top rating uses the sign bit of the word; out-of-range ratings
    // are clamped rather than spilling into the next byte.
    ZS_MentrixSetActionSkills(s.get(), 300, -5, 255, 255);
    ZS_MentrixGetActionSkills(s.get(), &a, nullptr, nullptr, &d);
    ZS_MentrixGetActionSkills(s.get(), nullptr, &b, &c, nullptr);
    EXPECT_EQ(a, 255u);
    EXPECT_EQ(b, 0u);
    EXPECT_EQ(c, 255u);
    EXPECT_EQ(d, 255u);
}

TEST(ZuvState, EachEqualityComparesItsOwnBlock) {
    // A one-field change and which comparisons must still report equal.
    struct Case {
        const char* name;
        std::function<void(ZuvState*)> change;
        int equal, facior, moodra, mentrix, engine;
    } cases[] = {
        {"timeFromStart", [](ZuvState* s) { s->timeFromStart = 3.0f; }, 1, 1, 1, 1, 0},
        {"batteryLevel", [](ZuvState* s) { s->batteryLevel = 4; }, 1, 1, 1, 1, 1},
        {"headsetOn", [](ZuvState* s) { s->headsetOn = 1; }, 1, 1, 1, 1, 1},
        {"signalQualityLen", [](ZuvState* s) { s->signalQualityLen = 18; }, 1, 1, 1, 1, 0},
        {"signalQualityData[39]", [](ZuvState* s) { s->signalQualityData[39] = 2; }, 0, 1, 1, 1, 0},
        {"wirelessSignalStrength", [](ZuvState* s) { s->wirelessSignalStrength = 0.5f; }, 0, 1, 1, 1, 0},
        {"engineReserved[4]", [](ZuvState* s) { s->engineReserved[4] = 1; }, 0, 1, 1, 1, 0},
        {"leftEyelid", [](ZuvState* s) { s->leftEyelid = 1.0f; }, 0, 0, 1, 1, 1},
        {"isLowerFaceActive", [](ZuvState* s) { s->isLowerFaceActive = 1; }, 0, 0, 1, 1, 1},
        {"faciorReserved[14]", [](ZuvState* s) { s->faciorReserved[14] = 1; }, 0, 0, 1, 1, 1},
        {"band2Swp", [](ZuvState* s) { s->band2Swp = 0.25f; }, 0, 1, 0, 1, 1},
        {"isEngagementBoredomActive", [](ZuvState* s) { s->isEngagementBoredomActive = 1; }, 0, 1, 0, 1, 1},
        {"moodraReserved[0]", [](ZuvState* s) { s->moodraReserved[0] = 1; }, 0, 1, 0, 1, 1},
        {"levelRating", [](ZuvState* s) { s->levelRating = 0.5f; }, 0, 1, 1, 0, 1},
        {"channelSignalFlags[15]", [](ZuvState* s) { s->channelSignalFlags[15] = 1; }, 0, 1, 1, 0, 1},
        {"actionSkills", [](ZuvState* s) { s->actionSkills = 1u << 24; }, 0, 1, 1, 0, 1},
        {"negative zero power", [](ZuvState* s) { s->actionPower = -0.0f; }, 1, 1, 1, 1, 1},
    };
    StatePtr base = makeState();
    StatePtr changed = makeState();
    for (const Case& c : cases) {
        ZS_Copy(changed.get(), base.get());
        c.change(changed.get());
        EXPECT_EQ(ZS_Equal(base.get(), changed.get()), c.equal) << c.name;
        EXPECT_EQ(ZS_FaciorEqual(base.get(), changed.get()), c.facior) << c.name;
        EXPECT_EQ(ZS_MoodraEqual(base.get(), changed.get()), c.moodra) << c.name;
        EXPECT_EQ(ZS_MentrixEqual(base.get(), changed.get()), c.mentrix) << c.name;
        EXPECT_EQ(ZS_ZuvEngineEqual(base.get(), changed.get()), c.engine) << c.name;
    }
}

TEST(ZuvState, NaNFieldIsNeverEqualEvenToItsCopy) {
    StatePtr a = makeState();
    a->meditationScore = std::numeric_limits<float>::quiet_NaN();
    StatePtr b = makeState();
    ZS_Copy(b.get(), a.get());
    EXPECT_EQ(ZS_MoodraEqual(a.get(), b.get()), 0);
    EXPECT_EQ(ZS_Equal(a.get(), a.get()), 0);
    EXPECT_EQ(ZS_FaciorEqual(a.get(), b.get()), 1);
}

TEST(ZuvState, FaciorEyeAndFaceReaders) {
    StatePtr s = makeState();
    struct Case {
        void (*set)(ZuvStateHandle);
        int blink, leftWink, rightWink, open;
    } eyelids[] = {
        {[](ZuvStateHandle h) { ZS_FaciorSetBothEyelids(h, 1.0f); }, 1, 0, 0, 0},
        {ZS_FaciorSetLeftWink, 0, 1, 0, 0},
        {ZS_FaciorSetRightWink, 0, 0, 1, 0},
        {[](ZuvStateHandle h) { ZS_FaciorSetBothEyelids(h, 0.0f); }, 0, 0, 0, 1},
        {[](ZuvStateHandle h) { ZS_FaciorSetBothEyelids(h, 0.5f); }, 0, 0, 0, 0},
    };
    for (const Case& c : eyelids) {
        c.set(s.get());
        EXPECT_EQ(ZS_FaciorIsBlink(s.get()), c.blink);
        EXPECT_EQ(ZS_FaciorIsLeftWink(s.get()), c.leftWink);
        EXPECT_EQ(ZS_FaciorIsRightWink(s.get()), c.rightWink);
        EXPECT_EQ(ZS_FaciorIsEyesOpen(s.get()), c.open);
    }
    float left = -1, right = -1;
    ZS_FaciorSetLeftWink(s.get());
    ZS_FaciorGetEyelidState(s.get(), &left, &right);
    EXPECT_EQ(left, 1.0f);
    EXPECT_EQ(right, 0.0f);

    ZS_FaciorSetLookingLeft(s.get());
    EXPECT_TRUE(ZS_FaciorIsLookingLeft(s.get()));
    EXPECT_FALSE(ZS_FaciorIsLookingRight(s.get()));
    ZS_FaciorSetLookingRight(s.get());
    EXPECT_TRUE(ZS_FaciorIsLookingRight(s.get()));
    s->eyeLocY = -1.0f;
    EXPECT_TRUE(ZS_FaciorIsLookingDown(s.get()));
    EXPECT_FALSE(ZS_FaciorIsLookingUp(s.get()));
    ZS_FaciorSetLookingCenter(s.get());
    float x = 5, y = 5;
    ZS_FaciorGetEyeLocation(s.get(), &x, &y);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, -1.0f);

    // Extents answer only for their own expression bit.
    s->upperFaceType = 64;
    s->upperFacePower = 0.7f;
    EXPECT_EQ(ZS_FaciorGetEyebrowExtent(s.get()), 0.0f);
    s->upperFaceType = 32;
    EXPECT_EQ(ZS_FaciorGetEyebrowExtent(s.get()), 0.7f);
    ZS_FaciorSetLowerFaceAction(s.get(), 128);
    ZS_FaciorSetLowerFaceActionPower(s.get(), 0.4f);
    EXPECT_EQ(ZS_FaciorGetSmileExtent(s.get()), 0.4f);
    EXPECT_EQ(ZS_FaciorGetClenchExtent(s.get()), 0.0f);
    ZS_FaciorSetLowerFaceAction(s.get(), 256);
    EXPECT_EQ(ZS_FaciorGetClenchExtent(s.get()), 0.4f);
    EXPECT_EQ(ZS_FaciorGetSmileExtent(s.get()), 0.0f);
    EXPECT_EQ(ZS_FaciorGetLowerFaceAction(s.get()), 256);
    EXPECT_EQ(ZS_FaciorGetLowerFaceActionPower(s.get()), 0.4f);
}

TEST(ZuvState, ActiveFlagsFollowTheirDetectionBits) {
    StatePtr s = makeState();
    ZS_FaciorSetEyeActive(s.get(), 1);
    ZS_FaciorSetUpperFaceActive(s.get(), 1);
    struct Case {
        int bit, expected;
    } facior[] = {{1, 1},   {2, 1},   {4, 1},    {8, 1},    {16, 0}, {32, 1}, {64, 1},  {128, 0},
                  {256, 0}, {512, 0}, {1024, 0}, {2048, 0}, {0, 0},  {3, 0},  {4096, 0}};
    for (const Case& c : facior)
        EXPECT_EQ(ZS_FaciorIsActive(s.get(), c.bit), c.expected) << c.bit;
    ZS_FaciorSetHorizontalEyeActive(s.get(), 1);
    ZS_FaciorSetLowerFaceActive(s.get(), 1);
    EXPECT_EQ(ZS_FaciorIsActive(s.get(), 16), 1);
    EXPECT_EQ(ZS_FaciorIsActive(s.get(), 2048), 1);

    ZS_MoodraSetMeditationActive(s.get(), 1);
    ZS_MoodraSetFrustrationActive(s.get(), 1);
    s->isExcitementActive = 0;
    s->isEngagementBoredomActive = 1;
    struct Case moodra[] = {{1, 0}, {2, 1}, {4, 1}, {8, 1}, {16, 0}, {3, 0}};
    for (const Case& c : moodra)
        EXPECT_EQ(ZS_MoodraIsActive(s.get(), c.bit), c.expected) << c.bit;
}

TEST(ZuvState, ScoreAndMentrixReadersReturnTheirFields) {
    StatePtr s = makeState();
    s->instScaledSwp = 0.1f;
    s->longTermScaledSwp = 0.2f;
    s->meditationScore = 0.3f;
    s->frustrationScore1 = 0.9f;
    s->frustrationScore2 = 0.4f;
    s->engagementBoredomScore = 0.5f;
    EXPECT_EQ(ZS_MoodraGetExcitementShortTermScore(s.get()), 0.1f);
    EXPECT_EQ(ZS_MoodraGetExcitementLongTermScore(s.get()), 0.2f);
    EXPECT_EQ(ZS_MoodraGetMeditationScore(s.get()), 0.3f);
    EXPECT_EQ(ZS_MoodraGetFrustrationScore(s.get()), 0.4f);
    EXPECT_EQ(ZS_MoodraGetEngagementBoredomScore(s.get()), 0.5f);

    ZS_MentrixSetCurrentAction(s.get(), 2);
    ZS_MentrixSetCurrentActionPower(s.get(), 0.6f);
    ZS_MentrixSetCurrentLevelRating(s.get(), 0.7f);
    ZS_MentrixSetActive(s.get(), 1);
    EXPECT_EQ(ZS_MentrixGetCurrentAction(s.get()), 2);
    EXPECT_EQ(ZS_MentrixGetCurrentActionPower(s.get()), 0.6f);
    EXPECT_EQ(ZS_MentrixGetCurrentLevelRating(s.get()), 0.7f);
    EXPECT_EQ(ZS_MentrixIsActive(s.get()), 1);

    ZS_SetHeadsetOn(s.get(), 1);
    EXPECT_EQ(ZS_GetHeadsetOn(s.get()), 1);
    EXPECT_EQ(ZS_FaciorGetUpperFaceAction(s.get()), 0);
}
