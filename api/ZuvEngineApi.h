#ifndef ZUV_ENGINE_API_ZUVENGINEAPI_H
#define ZUV_ENGINE_API_ZUVENGINEAPI_H
/* The engine API: the one door of the program to the process-wide engine,
 * local (ZE_EngineConnect) or remote (ZE_EngineRemoteConnect). Plain C, so
 * that C callers can use it; C++ callers see the handles as pointers to the
 * engine's own records.
 *
 * Contract of every ZE_ function that returns an int (a ZE_ErrorCode, 0 on
 * success):
 * 1. a function that needs the engine answers 0x500 at once without one,
 *    before it looks at its arguments;
 * 2. null outputs, null inputs and out-of-range selectors give 0x302, and
 *    values out of their range 0x301, before anything is sent to the engine;
 * 3. nothing is ever thrown: a failure inside is logged under the
 *    function's own name and answered with 1 (null for the functions that
 *    make a handle);
 * 4. otherwise the engine's answer is returned unchanged: 0x400 no such
 *    user, 0x302 a parameter the user's profile does not hold, 0x301 a value
 *    that is not finite, 0x303 a locked parameter, a detection's own code;
 *    0x501 when a remote engine could not answer.
 *
 * Threads: one thread at a time (the control panel's GUI thread). Every
 * function that asks the engine blocks until the engine has answered;
 * ZE_EngineGetNextEvent never blocks. Connect and disconnect must not overlap
 * any other call.
 *
 * Ownership: the caller creates and frees the event handles, the
 * optimization records and the state records it passes in; they are plain
 * copies and outlive the connection. */

#include "model/EngineErrorCodes.h"
#include "model/EngineEventTypes.h"
#include "model/state/ZuvState.h"

#ifndef __cplusplus
#include <stdbool.h>
#endif

#ifdef __cplusplus
namespace Zuvion {
class ZuvEngineEvent;
struct OptimizationParam_s;
} // namespace Zuvion
typedef Zuvion::ZuvEngineEvent* ZuvEngineEventHandle;
typedef Zuvion::OptimizationParam_s* OptimizationParamHandle;
extern "C" {
#else
typedef struct ZuvEngineEvent* ZuvEngineEventHandle;
typedef struct OptimizationParam_s* OptimizationParamHandle;
#endif

/* Where the control panel offers to find a remote engine. */
#define ZE_DEFAULT_REMOTE_HOST "127.0.0.1"
#define ZE_DEFAULT_REMOTE_PORT 1726u

/* The user id of the default profile (ZE_GetDefaultProfile). */
#define ZE_DEFAULT_PROFILE_USER 0xffffu

/* Facior expression bits. The functions take them as int, so that a value
 * outside the enumeration is an argument they refuse (0x302), not undefined. */
typedef enum ZE_FaciorAlgo_enum {
    ZE_FACIOR_NEUTRAL = 1,
    ZE_FACIOR_BLINK = 2,
    ZE_FACIOR_WINK_LEFT = 4,
    ZE_FACIOR_WINK_RIGHT = 8,
    ZE_FACIOR_HORIEYE = 16,
    ZE_FACIOR_EYEBROW = 32,
    ZE_FACIOR_FURROW = 64,
    ZE_FACIOR_SMILE = 128,
    ZE_FACIOR_CLENCH = 256,
    ZE_FACIOR_LAUGH = 512,
    ZE_FACIOR_SMIRK_LEFT = 1024,
    ZE_FACIOR_SMIRK_RIGHT = 2048
} ZE_FaciorAlgo_t;

/* The Facior threshold kinds; the sensitivity (0..1000) is the only one. */
#define ZE_FACIOR_SENSITIVITY 0

/* The Facior signatures (ZE_FaciorSetSignatureType and its reader). */
typedef enum ZE_FaciorSignature_enum {
    ZE_FACIOR_SIG_UNIVERSAL = 0,
    ZE_FACIOR_SIG_TRAINED = 1
} ZE_FaciorSignature_t;

/* The suite numbers of ZE_ResetDetection and of the optimization records. */
typedef enum ZE_Suite_enum { ZE_SUITE_FACIOR = 0, ZE_SUITE_MOODRA = 1, ZE_SUITE_MENTRIX = 2 } ZE_Suite_t;

/* ---- Connection and events ---- */

/* Builds the local engine from "zdk.cfg" and starts it; 1 when that fails.
 * An engine already connected is disconnected first. */
int ZE_EngineConnect(void);
/* Connects to a remote engine: 0x302 for a null host; 0x502 for a port of 0
 * or above 65535 (nothing is tried, the engine connected stays), for a host
 * that does not resolve and for nobody answering (then no engine is left).
 * An engine already connected is disconnected before the attempt. */
int ZE_EngineRemoteConnect(const char* host, unsigned int port);
/* Stops (local) or disconnects (remote) and deletes the engine. 0x500
 * without one. */
int ZE_EngineDisconnect(void);
/* Moves the oldest pending engine event into the handle without waiting:
 * 0, or 0x600 when none is pending (the handle keeps what it held). */
int ZE_EngineGetNextEvent(ZuvEngineEventHandle event);

/* Event handles; no engine needed. A new event has type 0, no payload and
 * user 0; null when it cannot be made. Freeing null is allowed. */
ZuvEngineEventHandle ZE_ZuvEngineEventCreate(void);
void ZE_ZuvEngineEventFree(ZuvEngineEventHandle event);
/* A profile event (type 128) of the default profile with no bytes. */
ZuvEngineEventHandle ZE_ProfileEventCreate(void);
/* The event's type (a ZE_Event_t bit) and its Mentrix and Facior codes
 * (ZE_MentrixEvent_t, ZE_FaciorEvent_t); 0 for a null handle. Answered as
 * int: a remote engine may send values outside the enumerations. */
int ZE_ZuvEngineEventGetType(ZuvEngineEventHandle event);
int ZE_MentrixEventGetType(ZuvEngineEventHandle event);
int ZE_FaciorEventGetType(ZuvEngineEventHandle event);
/* The user of an event of type 2 or 16..1024; 0x302 for other types, 0x102
 * for the default profile's profile event (*userId untouched). */
int ZE_ZuvEngineEventGetUserId(ZuvEngineEventHandle event, int* userId);
/* Copies the 512-byte state of a type-64 event; 0x302 for other types
 * (state untouched). */
int ZE_ZuvEngineEventGetZuvState(ZuvEngineEventHandle event, ZuvStateHandle state);

/* ---- Profiles ---- */

/* Installs the profile bytes for the user: 0x302 for null or empty bytes,
 * 0x101 for bytes that are not a profile. */
int ZE_SetUserProfile(unsigned int userId, const unsigned char* bytes, unsigned int length);
/* Makes the event a profile event (type 128) holding the user's profile. */
int ZE_GetUserProfile(unsigned int userId, ZuvEngineEventHandle event);
/* The bytes of a new, empty profile (user ZE_DEFAULT_PROFILE_USER). */
int ZE_GetDefaultProfile(ZuvEngineEventHandle event);
/* The profile bytes of a type-128 or type-32 event; no engine needed. 0x302
 * for another type or a buffer shorter than the bytes, 1 without bytes. */
int ZE_GetUserProfileSize(ZuvEngineEventHandle event, unsigned int* size);
int ZE_GetUserProfileBytes(ZuvEngineEventHandle event, unsigned char* buffer, unsigned int length);

/* ---- Facior ---- */

/* Sensitivity 0..1000 of an expression (0x301 above; as unsigned, so a
 * negative value is above too). Neutral has none to set (0x302). */
int ZE_FaciorSetThreshold(unsigned int userId, int expression, int thresholdKind, int value);
/* Always writes *value (0 when the read failed) and answers 0. */
int ZE_FaciorGetThreshold(unsigned int userId, int expression, int thresholdKind, int* value);
int ZE_FaciorSetTrainingControl(unsigned int userId, int control);
int ZE_FaciorSetTrainingAction(unsigned int userId, int expression);
/* Milliseconds; written on success only. */
int ZE_FaciorGetTrainingTime(unsigned int userId, unsigned int* milliseconds);
/* The two readers below always write their output (0 when the read failed). */
int ZE_FaciorGetTrainedSignatureActions(unsigned int userId, unsigned int* expressions);
int ZE_FaciorGetTrainedSignatureAvailable(unsigned int userId, int* available);
/* 0x308 when the trained signature is asked for and none exists. */
int ZE_FaciorSetSignatureType(unsigned int userId, int type);
/* Always writes *type (trained when the read failed). */
int ZE_FaciorGetSignatureType(unsigned int userId, int* type);

/* ---- Mentrix (the outputs are written on success only, unless noted) ---- */

/* Sets the active actions, then rebuilds the signature. */
int ZE_MentrixSetActiveActions(unsigned int userId, unsigned int actions);
int ZE_MentrixGetActiveActions(unsigned int userId, unsigned int* actions);
int ZE_MentrixGetTrainingTime(unsigned int userId, unsigned int* milliseconds);
int ZE_MentrixSetTrainingControl(unsigned int userId, int control);
int ZE_MentrixSetTrainingAction(unsigned int userId, int action);
int ZE_MentrixGetTrainedSignatureActions(unsigned int userId, unsigned int* actions);
int ZE_MentrixGetOverallSkillRating(unsigned int userId, float* rating);
int ZE_MentrixGetActionSkillRating(unsigned int userId, int action, float* rating);
/* Level 1..7 (0x301 outside). */
int ZE_MentrixSetActivationLevel(unsigned int userId, int level);
int ZE_MentrixGetActivationLevel(unsigned int userId, int* level);
/* Each 1..10 (0x301 outside, nothing sent); stops at the first failure. */
int ZE_MentrixSetActionSensitivity(unsigned int userId, int action1, int action2, int action3, int action4);
/* Reads all four; the first failure is answered and nothing is written. */
int ZE_MentrixGetActionSensitivity(unsigned int userId, int* action1, int* action2, int* action3,
                                   int* action4);
int ZE_MentrixStartSamplingNeutral(unsigned int userId);
int ZE_MentrixStopSamplingNeutral(unsigned int userId);
int ZE_MentrixSetSignatureCaching(unsigned int userId, unsigned int enabled);
int ZE_MentrixGetSignatureCaching(unsigned int userId, unsigned int* enabled);
int ZE_MentrixSetSignatureSize(unsigned int userId, unsigned int size);
int ZE_MentrixGetSignatureSize(unsigned int userId, unsigned int* size);

/* ---- Detection reset ---- */

/* Resets the suite's detections (Moodra: the bits 1 excitement, 2
 * meditation, 4 frustration, 8 engagement/boredom of the mask; 0 all); the
 * last failure of the requests made, 0 when all succeeded. */
int ZE_ResetDetection(unsigned int userId, int suite, unsigned int detectionMask);

/* ---- Optimization ---- */

/* A new record: disabled, every detection of every suite vital. */
OptimizationParamHandle ZE_OptimizationParamCreate(void);
void ZE_OptimizationParamFree(OptimizationParamHandle param);
int ZE_OptimizationParamGetVitalBits(OptimizationParamHandle param, int suite, int* vitalBits);
int ZE_OptimizationParamSetVitalBits(OptimizationParamHandle param, int suite, unsigned int vitalBits);
/* Switches optimization on for every user with the record's masks. */
int ZE_OptimizationEnable(OptimizationParamHandle param);
int ZE_OptimizationIsEnabled(bool* enabled);
int ZE_OptimizationDisable(void);
int ZE_OptimizationGetParam(OptimizationParamHandle param);

/* ---- Gyroscope ---- */

/* The movement since the previous call; *dx and *dy are always written (0
 * on failure). 0x400 unknown user, 0x200 not ready, 0x700 no data. */
int ZE_HeadsetGetGyroDelta(unsigned int userId, int* dx, int* dy);
int ZE_HeadsetGyroReZero(unsigned int userId);

/* ---- Hardware and diagnostics ---- */

/* The headset version in the upper 16 bits and the receiver version in the
 * lower 16 bits, each 0 when unknown (an unknown user gives 0); answers 0
 * whatever the engine said. */
int ZE_HardwareGetVersion(unsigned int userId, unsigned int* version);
/* enable != 0: the diagnostic log goes to the file at level information
 * (0x302 for a null name, the log untouched); 0: the log is closed and off.
 * No engine needed; the third argument is not used. */
int ZE_EnableDiagnostics(const char* fileName, int enable, int reserved);

#ifdef __cplusplus
} /* extern "C" */

namespace Zuvion {
class ZuvEngineInterface;
// The process-wide engine (local or remote), null when none is connected.
// The control panel forwards remote clients' requests through its request
// operations (postToMainThread, then waitReply with -1). Same threading
// rules as the ZE_ functions; the engine lives until ZE_EngineDisconnect.
ZuvEngineInterface* getEngineInstance();
} // namespace Zuvion
#endif

#endif /* ZUV_ENGINE_API_ZUVENGINEAPI_H */
