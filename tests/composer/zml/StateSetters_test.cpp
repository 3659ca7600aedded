#include "composer/zml/StateSetters.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>

using namespace Zuvion::Composer;

namespace {

// Reads a field by its offset in the record format.
template <typename T> T at(const ZuvState& state, size_t offset) {
    T value;
    std::memcpy(&value, reinterpret_cast<const char*>(&state) + offset, sizeof value);
    return value;
}

} // namespace

// The record is a wire format: each write must land at its fixed offset.
TEST(StateSetters, EachWriteLandsAtItsOffset) {
    ZuvState state;
    ZS_Init(&state);
    const float a[6] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
    const float b[6] = {1.1f, 1.2f, 1.3f, 1.4f, 1.5f, 1.6f};
    setExcitementBlockA(&state, a, 3);
    setExcitementBlockB(&state, b);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(at<float>(state, 0x70 + 4 * i), a[i]) << i;
        EXPECT_EQ(at<float>(state, 0x88 + 4 * i), b[i]) << i;
    }
    EXPECT_EQ(at<float>(state, 0xC0), 3.0f);
    EXPECT_EQ(ZS_MoodraGetExcitementShortTermScore(&state), 1.2f);
    EXPECT_EQ(ZS_MoodraGetExcitementLongTermScore(&state), 1.4f);

    setFrustrationPair(&state, 0.25f, 0.75f);
    EXPECT_EQ(at<float>(state, 0xAC), 0.25f);
    EXPECT_EQ(ZS_MoodraGetFrustrationScore(&state), 0.75f);

    setLeftEyelid(&state, 0.5f);
    setRightEyelid(&state, 0.25f);
    EXPECT_EQ(at<float>(state, 0x00), 0.5f);
    EXPECT_EQ(at<float>(state, 0x04), 0.25f);
    clearEyelidState(&state);
    EXPECT_EQ(ZS_FaciorIsEyesOpen(&state), 1);

    setVerticalEyePosition(&state, -1.0f);
    EXPECT_EQ(ZS_FaciorIsLookingDown(&state), 1);
    setUpperFaceAction(&state, 32);
    setUpperFaceActionPower(&state, 0.6f);
    EXPECT_EQ(ZS_FaciorGetEyebrowExtent(&state), 0.6f);
    setEngagementBoredomScore(&state, 0.35f);
    setMeditationScore(&state, 0.45f);
    EXPECT_EQ(at<float>(state, 0xB8), 0.35f);
    EXPECT_EQ(at<float>(state, 0xA4), 0.45f);
    setExcitementActive(&state, 1);
    setEngagementBoredomActive(&state, 1);
    EXPECT_EQ(ZS_MoodraIsActive(&state, 1), 1);
    EXPECT_EQ(ZS_MoodraIsActive(&state, 8), 1);
    EXPECT_EQ(at<int>(state, 0xBC), 1);
    setBatteryLevel(&state, 4);
    int level = 0, maximum = 0;
    ZS_GetBatteryChargeLevel(&state, &level, &maximum);
    EXPECT_EQ(level, 4);
    EXPECT_EQ(at<int>(state, 0x1FC), 4);

    setExcitementScores(&state, 0.5f, 0.25f);
    const float expected[6] = {0.5f, 0.5f, 0.25f, 0.25f, 0.3f, 0.7f};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(at<float>(state, 0x70 + 4 * i), expected[i]) << i;
        EXPECT_EQ(at<float>(state, 0x88 + 4 * i), expected[i]) << i;
    }
    EXPECT_EQ(at<int>(state, 0xC0), 0);
}

TEST(StateSetters, ContactQualityChannelsSetLevelsAndCount) {
    ZuvState state;
    ZS_Init(&state);
    int levels[18];
    for (int i = 0; i < 18; ++i)
        levels[i] = i % 5;
    setContactQualityChannels(&state, 18, levels);
    EXPECT_EQ(at<int>(state, 0x144), 18);
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(at<int>(state, 0x148 + 4 * i), i % 5) << i;
}

// The simulator exports the record library's 45 functions by name; a
// process linking the composer library finds every one.
TEST(ExportedStateApi, AllFortyFiveFunctionsAreFoundByName) {
    const char* const names[] = {
        "ZS_Create",
        "ZS_Free",
        "ZS_Init",
        "ZS_Copy",
        "ZS_GetTimeFromStart",
        "ZS_GetHeadsetOn",
        "ZS_GetNumContactQualityChannels",
        "ZS_GetContactQuality",
        "ZS_GetContactQualityFromAllChannels",
        "ZS_GetWirelessSignalStatus",
        "ZS_GetBatteryChargeLevel",
        "ZS_FaciorIsBlink",
        "ZS_FaciorIsLeftWink",
        "ZS_FaciorIsRightWink",
        "ZS_FaciorIsEyesOpen",
        "ZS_FaciorIsLookingUp",
        "ZS_FaciorIsLookingDown",
        "ZS_FaciorIsLookingLeft",
        "ZS_FaciorIsLookingRight",
        "ZS_FaciorGetEyelidState",
        "ZS_FaciorGetEyeLocation",
        "ZS_FaciorGetUpperFaceAction",
        "ZS_FaciorGetUpperFaceActionPower",
        "ZS_FaciorGetLowerFaceAction",
        "ZS_FaciorGetLowerFaceActionPower",
        "ZS_FaciorIsActive",
        "ZS_FaciorGetEyebrowExtent",
        "ZS_FaciorGetSmileExtent",
        "ZS_FaciorGetClenchExtent",
        "ZS_MoodraGetExcitementShortTermScore",
        "ZS_MoodraGetExcitementLongTermScore",
        "ZS_MoodraGetMeditationScore",
        "ZS_MoodraGetFrustrationScore",
        "ZS_MoodraGetEngagementBoredomScore",
        "ZS_MoodraIsActive",
        "ZS_MentrixGetCurrentAction",
        "ZS_MentrixGetCurrentActionPower",
        "ZS_MentrixIsActive",
        "ZS_MentrixGetCurrentLevelRating",
        "ZS_MentrixGetActionSkills",
        "ZS_MoodraEqual",
        "ZS_FaciorEqual",
        "ZS_MentrixEqual",
        "ZS_ZuvEngineEqual",
        "ZS_Equal",
    };
    static_assert(sizeof names / sizeof names[0] == 45, "the exported state-record API");
    for (const char* name : names)
        EXPECT_NE(dlsym(RTLD_DEFAULT, name), nullptr) << name;

    // And they are the record library's: a record made through the export
    // reads back as a fresh record.
    using Create = ZuvStateHandle (*)();
    using Action = int (*)(const ZuvState*);
    auto create = reinterpret_cast<Create>(dlsym(RTLD_DEFAULT, "ZS_Create"));
    auto action = reinterpret_cast<Action>(dlsym(RTLD_DEFAULT, "ZS_MentrixGetCurrentAction"));
    auto eyesOpen = reinterpret_cast<Action>(dlsym(RTLD_DEFAULT, "ZS_FaciorIsEyesOpen"));
    ASSERT_TRUE(create && action && eyesOpen);
    ZuvStateHandle state = create();
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(action(state), 1);
    EXPECT_EQ(eyesOpen(state), 1);
    EXPECT_EQ(ZS_GetNumContactQualityChannels(state), 18);
    ZS_Free(state);
}
