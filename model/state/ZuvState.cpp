#include "model/state/ZuvState.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace {

// Floats compare with ==, so +0 equals -0 and a NaN never equals anything;
// ints and reserved words compare bitwise.
// A run of N consecutive float fields starting at `offset`, copied out so
// that the fields are compared as the array they are laid out as.
template <size_t N> bool floatRunEqual(const ZuvState* a, const ZuvState* b, size_t offset) {
    float x[N], y[N];
    std::memcpy(x, reinterpret_cast<const char*>(a) + offset, sizeof x);
    std::memcpy(y, reinterpret_cast<const char*>(b) + offset, sizeof y);
    for (size_t i = 0; i < N; ++i)
        if (!(x[i] == y[i]))
            return false;
    return true;
}

template <size_t N> bool wordsEqual(const int32_t (&a)[N], const int32_t (&b)[N]) {
    return std::memcmp(a, b, sizeof a) == 0;
}

bool excitementEqual(const ZuvState* a, const ZuvState* b) {
    // The twelve excitement floats are contiguous from instGrad to band2Swp.
    return floatRunEqual<12>(a, b, offsetof(ZuvState, instGrad));
}

bool contactAndSignalEqual(const ZuvState* a, const ZuvState* b) {
    return wordsEqual(a->signalQualityData, b->signalQualityData) &&
           a->wirelessSignalStrength == b->wirelessSignalStrength &&
           wordsEqual(a->engineReserved, b->engineReserved);
}

int clampSkill(int value) {
    return std::min(255, std::max(0, value));
}

} // namespace

extern "C" {

ZuvStateHandle ZS_Create(void) {
    auto* state = static_cast<ZuvStateHandle>(std::malloc(sizeof(ZuvState)));
    if (state)
        ZS_Init(state);
    return state;
}

void ZS_Free(ZuvStateHandle state) {
    std::free(state);
}

void ZS_Init(ZuvStateHandle state) {
    std::memset(state, 0, sizeof(ZuvState));
    state->actionLabel = 1;
    state->batteryLevel = -1;
}

void ZS_Copy(ZuvStateHandle destination, const ZuvState* source) {
    std::memmove(destination, source, sizeof(ZuvState));
}

int ZS_FaciorEqual(const ZuvState* a, const ZuvState* b) {
    return floatRunEqual<4>(a, b, offsetof(ZuvState, leftEyelid)) && a->upperFaceType == b->upperFaceType &&
           a->upperFacePower == b->upperFacePower && a->lowerFaceType == b->lowerFaceType &&
           a->lowerFacePower == b->lowerFacePower && a->enoughTrainingData == b->enoughTrainingData &&
           a->isEyeLidActive == b->isEyeLidActive && a->isEyeMovementActive == b->isEyeMovementActive &&
           a->isUpperFaceActive == b->isUpperFaceActive && a->isLowerFaceActive == b->isLowerFaceActive &&
           wordsEqual(a->faciorReserved, b->faciorReserved);
}

int ZS_MoodraEqual(const ZuvState* a, const ZuvState* b) {
    return excitementEqual(a, b) && a->isExcitementActive == b->isExcitementActive &&
           a->meditationScore == b->meditationScore && a->isMeditationActive == b->isMeditationActive &&
           a->frustrationScore1 == b->frustrationScore1 && a->frustrationScore2 == b->frustrationScore2 &&
           a->isFrustrationActive == b->isFrustrationActive &&
           a->engagementBoredomScore == b->engagementBoredomScore &&
           a->isEngagementBoredomActive == b->isEngagementBoredomActive &&
           wordsEqual(a->moodraReserved, b->moodraReserved);
}

int ZS_MentrixEqual(const ZuvState* a, const ZuvState* b) {
    return a->actionLabel == b->actionLabel && a->actionPower == b->actionPower &&
           a->levelRating == b->levelRating && a->isActive == b->isActive &&
           wordsEqual(a->channelSignalFlags, b->channelSignalFlags) &&
           wordsEqual(a->mentrixReserved, b->mentrixReserved) && a->actionSkills == b->actionSkills;
}

int ZS_ZuvEngineEqual(const ZuvState* a, const ZuvState* b) {
    return a->timeFromStart == b->timeFromStart && a->signalQualityLen == b->signalQualityLen &&
           contactAndSignalEqual(a, b);
}

int ZS_Equal(const ZuvState* a, const ZuvState* b) {
    // Time, headset-on, channel count and battery alone never make a state
    // new: the engine publishes a state only when this answers 0.
    return ZS_FaciorEqual(a, b) && ZS_MentrixEqual(a, b) && ZS_MoodraEqual(a, b) &&
           contactAndSignalEqual(a, b);
}

float ZS_GetTimeFromStart(const ZuvState* state) {
    // The stored time counts samples at the nominal 128 Hz; the headset's
    // real rate is 127.89 Hz (the divisor is that value as a float).
    return static_cast<float>(static_cast<double>(state->timeFromStart) * 128.0 /
                              static_cast<double>(127.89f));
}

ZE_SignalStrength_t ZS_GetWirelessSignalStatus(const ZuvState* state) {
    const double x = state->wirelessSignalStrength;
    if (!(x > 0.0) || x > 1.0) // NaN fails the first test
        return ZE_SIGNAL_NONE;
    return x <= 0.79 ? ZE_SIGNAL_WEAK : ZE_SIGNAL_GOOD;
}

int ZS_GetHeadsetOn(const ZuvState* state) {
    return state->headsetOn;
}

int ZS_GetNumContactQualityChannels(const ZuvState*) {
    return ZS_CONTACT_QUALITY_CHANNELS;
}

ZE_EEG_ContactQuality_t ZS_GetContactQuality(const ZuvState* state, int index) {
    if (index < 0 || index >= ZS_CONTACT_QUALITY_CHANNELS)
        return ZE_CQ_NO_SIGNAL;
    return static_cast<ZE_EEG_ContactQuality_t>(state->signalQualityData[index]);
}

int ZS_GetContactQualityFromAllChannels(const ZuvState* state, int* destination, int count) {
    // A negative count reads as a huge unsigned one and so gives all 18.
    const unsigned int n = static_cast<unsigned int>(count) > ZS_CONTACT_QUALITY_CHANNELS
                               ? ZS_CONTACT_QUALITY_CHANNELS
                               : static_cast<unsigned int>(count);
    if (!destination)
        return 0;
    std::memcpy(destination, state->signalQualityData, n * sizeof(int));
    return static_cast<int>(n);
}

void ZS_GetBatteryChargeLevel(const ZuvState* state, int* level, int* maxLevel) {
    if (level)
        *level = state->batteryLevel;
    if (maxLevel)
        *maxLevel = ZS_MAX_BATTERY_LEVEL;
}

int ZS_FaciorIsBlink(const ZuvState* state) {
    return state->leftEyelid == 1.0f && state->rightEyelid == 1.0f;
}

int ZS_FaciorIsLeftWink(const ZuvState* state) {
    return state->leftEyelid == 1.0f && state->rightEyelid == 0.0f;
}

int ZS_FaciorIsRightWink(const ZuvState* state) {
    return state->leftEyelid == 0.0f && state->rightEyelid == 1.0f;
}

int ZS_FaciorIsEyesOpen(const ZuvState* state) {
    return state->leftEyelid == 0.0f && state->rightEyelid == 0.0f;
}

int ZS_FaciorIsLookingUp(const ZuvState* state) {
    return state->eyeLocY == 1.0f;
}
int ZS_FaciorIsLookingDown(const ZuvState* state) {
    return state->eyeLocY == -1.0f;
}
int ZS_FaciorIsLookingLeft(const ZuvState* state) {
    return state->eyeLocX == -1.0f;
}
int ZS_FaciorIsLookingRight(const ZuvState* state) {
    return state->eyeLocX == 1.0f;
}

void ZS_FaciorGetEyelidState(const ZuvState* state, float* left, float* right) {
    if (left)
        *left = state->leftEyelid;
    if (right)
        *right = state->rightEyelid;
}

void ZS_FaciorGetEyeLocation(const ZuvState* state, float* x, float* y) {
    if (x)
        *x = state->eyeLocX;
    if (y)
        *y = state->eyeLocY;
}

int ZS_FaciorGetUpperFaceAction(const ZuvState* state) {
    return state->upperFaceType;
}
float ZS_FaciorGetUpperFaceActionPower(const ZuvState* state) {
    return state->upperFacePower;
}
int ZS_FaciorGetLowerFaceAction(const ZuvState* state) {
    return state->lowerFaceType;
}
float ZS_FaciorGetLowerFaceActionPower(const ZuvState* state) {
    return state->lowerFacePower;
}

float ZS_FaciorGetEyebrowExtent(const ZuvState* state) {
    return state->upperFaceType == 32 ? state->upperFacePower : 0.0f;
}

float ZS_FaciorGetSmileExtent(const ZuvState* state) {
    return state->lowerFaceType == 128 ? state->lowerFacePower : 0.0f;
}

float ZS_FaciorGetClenchExtent(const ZuvState* state) {
    return state->lowerFaceType == 256 ? state->lowerFacePower : 0.0f;
}

int ZS_FaciorIsActive(const ZuvState* state, int expression) {
    switch (expression) {
    case 1: // neutral is always available
        return 1;
    case 2:
    case 4:
    case 8:
        return state->isEyeLidActive;
    case 16:
        return state->isEyeMovementActive;
    case 32:
    case 64:
        return state->isUpperFaceActive;
    case 128:
    case 256:
    case 512:
    case 1024:
    case 2048:
        return state->isLowerFaceActive;
    default:
        return 0;
    }
}

float ZS_MoodraGetExcitementShortTermScore(const ZuvState* state) {
    return state->instScaledSwp;
}
float ZS_MoodraGetExcitementLongTermScore(const ZuvState* state) {
    return state->longTermScaledSwp;
}
float ZS_MoodraGetMeditationScore(const ZuvState* state) {
    return state->meditationScore;
}
float ZS_MoodraGetFrustrationScore(const ZuvState* state) {
    return state->frustrationScore2;
}
float ZS_MoodraGetEngagementBoredomScore(const ZuvState* state) {
    return state->engagementBoredomScore;
}

int ZS_MoodraIsActive(const ZuvState* state, int detection) {
    switch (detection) {
    case 1:
        return state->isExcitementActive;
    case 2:
        return state->isMeditationActive;
    case 4:
        return state->isFrustrationActive;
    case 8:
        return state->isEngagementBoredomActive;
    default:
        return 0;
    }
}

int ZS_MentrixGetCurrentAction(const ZuvState* state) {
    return state->actionLabel;
}
float ZS_MentrixGetCurrentActionPower(const ZuvState* state) {
    return state->actionPower;
}
float ZS_MentrixGetCurrentLevelRating(const ZuvState* state) {
    return state->levelRating;
}
int ZS_MentrixIsActive(const ZuvState* state) {
    return state->isActive;
}

void ZS_MentrixGetActionSkills(const ZuvState* state, unsigned int* a, unsigned int* b, unsigned int* c,
                               unsigned int* d) {
    const uint32_t skills = state->actionSkills;
    if (a)
        *a = skills & 0xFFu;
    if (b)
        *b = (skills >> 8) & 0xFFu;
    if (c)
        *c = (skills >> 16) & 0xFFu;
    if (d)
        *d = skills >> 24;
}

void ZS_SetTimeFromStart(ZuvStateHandle state, float seconds) {
    state->timeFromStart = seconds;
}
void ZS_SetWirelessSignalStrength(ZuvStateHandle state, float strength) {
    state->wirelessSignalStrength = strength;
}
void ZS_SetHeadsetOn(ZuvStateHandle state, int on) {
    state->headsetOn = on;
}

void ZS_SetContactQuality(ZuvStateHandle state, int count, const int* values) {
    // The record holds 40 entries; a larger count must not write past them.
    if (!values || count < 0)
        count = 0;
    count = std::min(count, ZS_SIGNAL_QUALITY_CAPACITY);
    if (count > 0)
        std::memcpy(state->signalQualityData, values, static_cast<size_t>(count) * sizeof(int));
    state->signalQualityLen = count;
}

void ZS_FaciorSetBothEyelids(ZuvStateHandle state, float value) {
    state->leftEyelid = value;
    state->rightEyelid = value;
}

void ZS_FaciorSetLeftWink(ZuvStateHandle state) {
    state->leftEyelid = 1.0f;
    state->rightEyelid = 0.0f;
}

void ZS_FaciorSetRightWink(ZuvStateHandle state) {
    state->leftEyelid = 0.0f;
    state->rightEyelid = 1.0f;
}

void ZS_FaciorSetLookingLeft(ZuvStateHandle state) {
    state->eyeLocX = -1.0f;
}
void ZS_FaciorSetLookingRight(ZuvStateHandle state) {
    state->eyeLocX = 1.0f;
}
void ZS_FaciorSetLookingCenter(ZuvStateHandle state) {
    state->eyeLocX = 0.0f;
}
void ZS_FaciorSetLowerFaceAction(ZuvStateHandle state, int action) {
    state->lowerFaceType = action;
}
void ZS_FaciorSetLowerFaceActionPower(ZuvStateHandle state, float power) {
    state->lowerFacePower = power;
}
void ZS_FaciorSetEyeActive(ZuvStateHandle state, int active) {
    state->isEyeLidActive = active;
}
void ZS_FaciorSetHorizontalEyeActive(ZuvStateHandle state, int active) {
    state->isEyeMovementActive = active;
}
void ZS_FaciorSetUpperFaceActive(ZuvStateHandle state, int active) {
    state->isUpperFaceActive = active;
}
void ZS_FaciorSetLowerFaceActive(ZuvStateHandle state, int active) {
    state->isLowerFaceActive = active;
}
void ZS_MoodraSetMeditationActive(ZuvStateHandle state, int active) {
    state->isMeditationActive = active;
}
void ZS_MoodraSetFrustrationActive(ZuvStateHandle state, int active) {
    state->isFrustrationActive = active;
}
void ZS_MentrixSetCurrentAction(ZuvStateHandle state, int action) {
    state->actionLabel = action;
}
void ZS_MentrixSetCurrentActionPower(ZuvStateHandle state, float power) {
    state->actionPower = power;
}
void ZS_MentrixSetCurrentLevelRating(ZuvStateHandle state, float rating) {
    state->levelRating = rating;
}
void ZS_MentrixSetActive(ZuvStateHandle state, int active) {
    state->isActive = active;
}

void ZS_MentrixSetActionSkills(ZuvStateHandle state, int a, int b, int c, int d) {
    // Each rating owns one byte; a value outside 0..255 is clamped so that it
    // cannot spill into its neighbour.
    state->actionSkills = static_cast<uint32_t>(clampSkill(a)) | static_cast<uint32_t>(clampSkill(b)) << 8 |
                          static_cast<uint32_t>(clampSkill(c)) << 16 |
                          static_cast<uint32_t>(clampSkill(d)) << 24;
}

} // extern "C"
