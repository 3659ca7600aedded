#ifndef ZUV_ENGINE_STATE_ZUVSTATE_H
#define ZUV_ENGINE_STATE_ZUVSTATE_H
/* The state record of one user at one instant and the ZS_ functions over it.
 * The record crosses process boundaries as raw bytes, so its layout is a
 * format: every offset is fixed, little-endian, IEEE-754 single floats and
 * 32-bit ints. The functions have C linkage so that both programs export
 * them under these names. */

#include <stdint.h>

#if defined(__GNUC__)
#define ZS_API __attribute__((visibility("default")))
#else
#define ZS_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Wireless signal classes. */
typedef enum ZE_SignalStrength_enum {
    ZE_SIGNAL_NONE = 0,
    ZE_SIGNAL_WEAK = 1,
    ZE_SIGNAL_GOOD = 2
} ZE_SignalStrength_t;

/* Contact-quality levels of the entries 0..17 of signalQualityData. */
typedef enum ZE_EEG_ContactQuality_enum {
    ZE_CQ_NO_SIGNAL = 0,
    ZE_CQ_VERY_BAD = 1,
    ZE_CQ_POOR = 2,
    ZE_CQ_FAIR = 3,
    ZE_CQ_GOOD = 4
} ZE_EEG_ContactQuality_t;

#define ZS_RECORD_SIZE 512
#define ZS_CONTACT_QUALITY_CHANNELS 18
#define ZS_SIGNAL_QUALITY_CAPACITY 40
#define ZS_MAX_BATTERY_LEVEL 5

typedef struct ZuvState {
    /* Facior block, 0x000-0x06F */
    float leftEyelid;  /* 1 closed, 0 open */
    float rightEyelid; /* 1 closed, 0 open */
    float eyeLocX;     /* -1 left, 0 centre, 1 right */
    float eyeLocY;     /* 1 up, 0 centre, -1 down */
    int32_t upperFaceType;
    float upperFacePower;
    int32_t lowerFaceType;
    float lowerFacePower;
    int32_t enoughTrainingData;
    int32_t isEyeLidActive;
    int32_t isEyeMovementActive;
    int32_t isUpperFaceActive;
    int32_t isLowerFaceActive;
    int32_t faciorReserved[15];

    /* Moodra block, 0x070-0x0D3 */
    float instGrad;
    float instScaledGrad;
    float longTermGrad;
    float longTermScaledGrad;
    float band1Grad;
    float band2Grad;
    float instSwp;
    float instScaledSwp; /* short-term excitement score */
    float longTermSwp;
    float longTermScaledSwp; /* long-term excitement score */
    float band1Swp;
    float band2Swp;
    int32_t isExcitementActive;
    float meditationScore;
    int32_t isMeditationActive;
    float frustrationScore1;
    float frustrationScore2; /* the frustration score */
    int32_t isFrustrationActive;
    float engagementBoredomScore;
    int32_t isEngagementBoredomActive;
    int32_t moodraReserved[5];

    /* Mentrix block, 0x0D4-0x137 */
    int32_t actionLabel; /* 1 = neutral */
    float actionPower;
    float levelRating;
    int32_t isActive;
    int32_t channelSignalFlags[16];
    int32_t mentrixReserved[4];
    uint32_t actionSkills; /* four 0..255 ratings, the first in the lowest byte */

    /* Engine block, 0x138-0x1FF */
    float timeFromStart;
    float wirelessSignalStrength;
    int32_t headsetOn;
    int32_t signalQualityLen;
    int32_t signalQualityData[ZS_SIGNAL_QUALITY_CAPACITY];
    int32_t engineReserved[5];
    int32_t batteryLevel; /* -1 unknown, else 0..5 */
} ZuvState;

typedef ZuvState zuvState_t;
typedef ZuvState* ZuvStateHandle;

#ifdef __cplusplus
static_assert(sizeof(ZuvState) == ZS_RECORD_SIZE, "the state record is a 512-byte format");
#else
_Static_assert(sizeof(ZuvState) == ZS_RECORD_SIZE, "the state record is a 512-byte format");
#endif

/* Lifetime and whole-record operations */
ZS_API ZuvStateHandle ZS_Create(void);
ZS_API void ZS_Free(ZuvStateHandle state);
ZS_API void ZS_Init(ZuvStateHandle state);
ZS_API void ZS_Copy(ZuvStateHandle destination, const ZuvState* source);
ZS_API int ZS_Equal(const ZuvState* a, const ZuvState* b);
ZS_API int ZS_FaciorEqual(const ZuvState* a, const ZuvState* b);
ZS_API int ZS_MoodraEqual(const ZuvState* a, const ZuvState* b);
ZS_API int ZS_MentrixEqual(const ZuvState* a, const ZuvState* b);
ZS_API int ZS_ZuvEngineEqual(const ZuvState* a, const ZuvState* b);

/* Engine readers */
ZS_API float ZS_GetTimeFromStart(const ZuvState* state);
ZS_API ZE_SignalStrength_t ZS_GetWirelessSignalStatus(const ZuvState* state);
ZS_API int ZS_GetHeadsetOn(const ZuvState* state);
ZS_API int ZS_GetNumContactQualityChannels(const ZuvState* state);
ZS_API ZE_EEG_ContactQuality_t ZS_GetContactQuality(const ZuvState* state, int index);
ZS_API int ZS_GetContactQualityFromAllChannels(const ZuvState* state, int* destination, int count);
ZS_API void ZS_GetBatteryChargeLevel(const ZuvState* state, int* level, int* maxLevel);

/* Facior readers */
ZS_API int ZS_FaciorIsBlink(const ZuvState* state);
ZS_API int ZS_FaciorIsLeftWink(const ZuvState* state);
ZS_API int ZS_FaciorIsRightWink(const ZuvState* state);
ZS_API int ZS_FaciorIsEyesOpen(const ZuvState* state);
ZS_API int ZS_FaciorIsLookingUp(const ZuvState* state);
ZS_API int ZS_FaciorIsLookingDown(const ZuvState* state);
ZS_API int ZS_FaciorIsLookingLeft(const ZuvState* state);
ZS_API int ZS_FaciorIsLookingRight(const ZuvState* state);
ZS_API void ZS_FaciorGetEyelidState(const ZuvState* state, float* left, float* right);
ZS_API void ZS_FaciorGetEyeLocation(const ZuvState* state, float* x, float* y);
ZS_API int ZS_FaciorGetUpperFaceAction(const ZuvState* state);
ZS_API float ZS_FaciorGetUpperFaceActionPower(const ZuvState* state);
ZS_API int ZS_FaciorGetLowerFaceAction(const ZuvState* state);
ZS_API float ZS_FaciorGetLowerFaceActionPower(const ZuvState* state);
ZS_API float ZS_FaciorGetEyebrowExtent(const ZuvState* state);
ZS_API float ZS_FaciorGetSmileExtent(const ZuvState* state);
ZS_API float ZS_FaciorGetClenchExtent(const ZuvState* state);
ZS_API int ZS_FaciorIsActive(const ZuvState* state, int expression);

/* Moodra readers */
ZS_API float ZS_MoodraGetExcitementShortTermScore(const ZuvState* state);
ZS_API float ZS_MoodraGetExcitementLongTermScore(const ZuvState* state);
ZS_API float ZS_MoodraGetMeditationScore(const ZuvState* state);
ZS_API float ZS_MoodraGetFrustrationScore(const ZuvState* state);
ZS_API float ZS_MoodraGetEngagementBoredomScore(const ZuvState* state);
ZS_API int ZS_MoodraIsActive(const ZuvState* state, int detection);

/* Mentrix readers */
ZS_API int ZS_MentrixGetCurrentAction(const ZuvState* state);
ZS_API float ZS_MentrixGetCurrentActionPower(const ZuvState* state);
ZS_API float ZS_MentrixGetCurrentLevelRating(const ZuvState* state);
ZS_API int ZS_MentrixIsActive(const ZuvState* state);
ZS_API void ZS_MentrixGetActionSkills(const ZuvState* state, unsigned int* a, unsigned int* b,
                                      unsigned int* c, unsigned int* d);

/* Setters used by the engine and the detections */
ZS_API void ZS_SetTimeFromStart(ZuvStateHandle state, float seconds);
ZS_API void ZS_SetWirelessSignalStrength(ZuvStateHandle state, float strength);
ZS_API void ZS_SetHeadsetOn(ZuvStateHandle state, int on);
ZS_API void ZS_SetContactQuality(ZuvStateHandle state, int count, const int* values);
ZS_API void ZS_FaciorSetBothEyelids(ZuvStateHandle state, float value);
ZS_API void ZS_FaciorSetLeftWink(ZuvStateHandle state);
ZS_API void ZS_FaciorSetRightWink(ZuvStateHandle state);
ZS_API void ZS_FaciorSetLookingLeft(ZuvStateHandle state);
ZS_API void ZS_FaciorSetLookingRight(ZuvStateHandle state);
ZS_API void ZS_FaciorSetLookingCenter(ZuvStateHandle state);
ZS_API void ZS_FaciorSetLowerFaceAction(ZuvStateHandle state, int action);
ZS_API void ZS_FaciorSetLowerFaceActionPower(ZuvStateHandle state, float power);
ZS_API void ZS_FaciorSetEyeActive(ZuvStateHandle state, int active);
ZS_API void ZS_FaciorSetHorizontalEyeActive(ZuvStateHandle state, int active);
ZS_API void ZS_FaciorSetUpperFaceActive(ZuvStateHandle state, int active);
ZS_API void ZS_FaciorSetLowerFaceActive(ZuvStateHandle state, int active);
ZS_API void ZS_MoodraSetMeditationActive(ZuvStateHandle state, int active);
ZS_API void ZS_MoodraSetFrustrationActive(ZuvStateHandle state, int active);
ZS_API void ZS_MentrixSetCurrentAction(ZuvStateHandle state, int action);
ZS_API void ZS_MentrixSetCurrentActionPower(ZuvStateHandle state, float power);
ZS_API void ZS_MentrixSetCurrentLevelRating(ZuvStateHandle state, float rating);
ZS_API void ZS_MentrixSetActive(ZuvStateHandle state, int active);
ZS_API void ZS_MentrixSetActionSkills(ZuvStateHandle state, int a, int b, int c, int d);

#ifdef __cplusplus
}
#endif

#endif /* ZUV_ENGINE_STATE_ZUVSTATE_H */
