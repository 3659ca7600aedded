// The profile, suite-parameter, training, reset, optimization, gyroscope,
// hardware and diagnostics functions of the engine API. Most are thin
// wrappers: a suite word and a parameter name, the value as a float, and one
// parameter request to the engine, whose detections interpret it.

#include "api/ZuvEngineApi.h"

#include "detection/facior/FaciorClasses.h"
#include "engine/ZuvEngine.h"
#include "api/ApiGuard.h"
#include "api/HardwareVersion.h"
#include "model/OptimizationParam.h"
#include "model/ZuvEngineEvent.h"
#include "engine/session/ParameterRules.h"
#include "foundation/Log.h"
#include "foundation/SaturatingCast.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using namespace Zuvion;
using Zuvion::api::engineCall;
using Zuvion::api::guardedNew;
using Zuvion::api::localCall;

// The API's expression bits are the detections' own.
static_assert(int(ZE_FACIOR_NEUTRAL) == FACIOR_NEUTRAL && int(ZE_FACIOR_BLINK) == FACIOR_BLINK &&
                  int(ZE_FACIOR_WINK_LEFT) == FACIOR_WINK_LEFT &&
                  int(ZE_FACIOR_WINK_RIGHT) == FACIOR_WINK_RIGHT &&
                  int(ZE_FACIOR_HORIEYE) == FACIOR_HORIZONTAL_EYE &&
                  int(ZE_FACIOR_EYEBROW) == FACIOR_EYEBROW && int(ZE_FACIOR_FURROW) == FACIOR_FURROW &&
                  int(ZE_FACIOR_SMILE) == FACIOR_SMILE && int(ZE_FACIOR_CLENCH) == FACIOR_CLENCH &&
                  int(ZE_FACIOR_LAUGH) == FACIOR_LAUGH && int(ZE_FACIOR_SMIRK_LEFT) == FACIOR_SMIRK_LEFT &&
                  int(ZE_FACIOR_SMIRK_RIGHT) == FACIOR_SMIRK_RIGHT,
              "the Facior expression bits of the API and of the detections differ");

namespace {

constexpr const char* NTFACIOR = "ntfacior";
constexpr const char* BLINK_WINK = "blinkWinkG3";
constexpr const char* HORIZONTAL_EYE = "he";
constexpr const char* MENTRIX = "mentrix";
constexpr const char* SENSITIVITY_SUFFIX = "_sensitivity";
constexpr unsigned int MAX_FACIOR_SENSITIVITY = 1000;
constexpr int MIN_ACTIVATION_LEVEL = 1;
constexpr int MAX_ACTIVATION_LEVEL = 7;
constexpr int MIN_ACTION_SENSITIVITY = 1;
constexpr int MAX_ACTION_SENSITIVITY = 10;

// One parameter read: the value is 0 when the read failed.
struct Read {
    int code;
    float value;
};

Read readParameter(ZuvEngine& engine, unsigned int userId, const char* suite, const std::string& name) {
    float value = 0.0f;
    const int code = engine.getParameter(userId, suite, name.c_str(), &value);
    return {code, code == ZE_SUCCESS ? value : 0.0f};
}

int setParameter(ZuvEngine& engine, unsigned int userId, const char* suite, const std::string& name,
                 float value) {
    return engine.setParameter(userId, suite, name.c_str(), value);
}

// A read float as an integer: truncated, saturated, NaN as 0 (the value may
// come from a profile or a remote engine).
int toInt(float value) {
    return saturatingCast<int>(value);
}
unsigned int toUnsigned(float value) {
    return saturatingCast<unsigned int>(value);
}
unsigned int secondsToMilliseconds(float seconds) {
    return saturatingCast<unsigned int>(static_cast<double>(seconds) * 1000.0);
}

// Reads a parameter and, on success only, writes it converted.
template <typename Out, typename Convert>
int readOnSuccess(ZuvEngine& engine, unsigned int userId, const char* suite, const std::string& name,
                  Out* out, Convert convert) {
    const Read read = readParameter(engine, userId, suite, name);
    if (read.code == ZE_SUCCESS)
        *out = convert(read.value);
    return read.code;
}

// Reads a parameter and writes it converted whatever the code (a failed
// read converts 0).
template <typename Out, typename Convert>
int readAlways(ZuvEngine& engine, unsigned int userId, const char* suite, const std::string& name, Out* out,
               Convert convert) {
    const Read read = readParameter(engine, userId, suite, name);
    *out = convert(read.value);
    return read.code;
}

// Where the sensitivity of a Facior expression lives; false for a bit that
// has none.
bool faciorSensitivity(int expression, const char*& suite, std::string& name) {
    // The eye detections keep their own; the trained expressions one per
    // class of the classifier (the first class that stands for the bit).
    static const struct {
        int expression;
        const char* suite;
        const char* name;
    } EYES[] = {{ZE_FACIOR_BLINK, BLINK_WINK, "blink"},
                {ZE_FACIOR_WINK_LEFT, BLINK_WINK, "leftWink"},
                {ZE_FACIOR_WINK_RIGHT, BLINK_WINK, "rightWink"},
                {ZE_FACIOR_HORIEYE, HORIZONTAL_EYE, "horieye"}};
    for (const auto& eye : EYES)
        if (eye.expression == expression) {
            suite = eye.suite;
            name = std::string(eye.name) + SENSITIVITY_SUFFIX;
            return true;
        }
    const int classIndex = faciorClassIndexOf(expression);
    if (classIndex < 0)
        return false;
    suite = NTFACIOR;
    name = "Class_" + std::to_string(classIndex) + SENSITIVITY_SUFFIX;
    return true;
}

int trainedSignatureAvailable(ZuvEngine& engine, unsigned int userId, int* available) {
    return readAlways(engine, userId, NTFACIOR, "trainedSigEnabled", available,
                      [](float value) { return toInt(value) != 0 ? 1 : 0; });
}

// The vital mask of a suite in the record; null for an index outside 0..2.
uint32_t* vitalMaskOf(OptimizationParam_s& param, int suite) {
    switch (suite) {
    case ZE_SUITE_FACIOR:
        return &param.faciorVitalBits;
    case ZE_SUITE_MOODRA:
        return &param.moodraVitalBits;
    case ZE_SUITE_MENTRIX:
        return &param.mentrixVitalBits;
    default:
        return nullptr;
    }
}

} // namespace

// ---- Profiles ----

int ZE_SetUserProfile(unsigned int userId, const unsigned char* bytes, unsigned int length) {
    return engineCall(
        "ZE_SetUserProfile",
        [&](ZuvEngine& engine) {
            if (length == 0)
                return static_cast<int>(ZE_INVALID_ARGUMENT);
            return engine.setUserProfile(userId, bytes, length);
        },
        bytes);
}

int ZE_GetUserProfile(unsigned int userId, ZuvEngineEventHandle event) {
    return engineCall(
        "ZE_GetUserProfile", [&](ZuvEngine& engine) { return engine.getUserProfile(userId, event); }, event);
}

int ZE_GetDefaultProfile(ZuvEngineEventHandle event) {
    return engineCall(
        "ZE_GetDefaultProfile",
        [&](ZuvEngine& engine) { return engine.getUserProfile(ZE_DEFAULT_PROFILE_USER, event); }, event);
}

namespace {

// The profile bytes of a type-128 or type-32 event: 0 with the bytes, 0x302
// for another type, 1 without bytes.
int profileBytesOf(ZuvEngineEventHandle event, const std::string*& bytes) {
    if (event->getType() != ZE_PROFILE_EVENT && event->getType() != ZE_USER_REMOVED)
        return ZE_INVALID_ARGUMENT;
    bytes = event->getText();
    return bytes ? ZE_SUCCESS : ZE_FAILURE;
}

} // namespace

int ZE_GetUserProfileSize(ZuvEngineEventHandle event, unsigned int* size) {
    return localCall(
        "ZE_GetUserProfileSize",
        [&] {
            const std::string* bytes = nullptr;
            const int code = profileBytesOf(event, bytes);
            if (code == ZE_SUCCESS)
                *size = static_cast<unsigned int>(bytes->size());
            return code;
        },
        event, size);
}

int ZE_GetUserProfileBytes(ZuvEngineEventHandle event, unsigned char* buffer, unsigned int length) {
    return localCall(
        "ZE_GetUserProfileBytes",
        [&]() -> int {
            const std::string* bytes = nullptr;
            const int code = profileBytesOf(event, bytes);
            if (code != ZE_SUCCESS)
                return code;
            if (!buffer || length < bytes->size())
                return ZE_INVALID_ARGUMENT;
            if (!bytes->empty())
                std::memcpy(buffer, bytes->data(), bytes->size());
            return ZE_SUCCESS;
        },
        event);
}

// ---- Facior ----

int ZE_FaciorSetThreshold(unsigned int userId, int expression, int thresholdKind, int value) {
    return engineCall("ZE_FaciorSetThreshold", [&](ZuvEngine& engine) -> int {
        const char* suite = nullptr;
        std::string name;
        if (expression == ZE_FACIOR_NEUTRAL || !faciorSensitivity(expression, suite, name))
            return ZE_INVALID_ARGUMENT;
        if (thresholdKind != ZE_FACIOR_SENSITIVITY)
            return ZE_INVALID_ARGUMENT;
        if (static_cast<unsigned int>(value) > MAX_FACIOR_SENSITIVITY)
            return ZE_VALUE_OUT_OF_RANGE;
        // Tells the detection that the slider moved; what it answers does not
        // change the sensitivity request.
        setParameter(engine, userId, suite, "slider_flag", 1.0f);
        return setParameter(engine, userId, suite, name, static_cast<float>(value));
    });
}

int ZE_FaciorGetThreshold(unsigned int userId, int expression, int thresholdKind, int* value) {
    return engineCall(
        "ZE_FaciorGetThreshold",
        [&](ZuvEngine& engine) -> int {
            const char* suite = nullptr;
            std::string name;
            if (!faciorSensitivity(expression, suite, name) || thresholdKind != ZE_FACIOR_SENSITIVITY)
                return ZE_INVALID_ARGUMENT;
            *value = toInt(readParameter(engine, userId, suite, name).value);
            return ZE_SUCCESS;
        },
        value);
}

int ZE_FaciorSetTrainingControl(unsigned int userId, int control) {
    return engineCall("ZE_FaciorSetTrainingControl", [&](ZuvEngine& engine) {
        return setParameter(engine, userId, NTFACIOR, "trainingControl", static_cast<float>(control));
    });
}

int ZE_FaciorSetTrainingAction(unsigned int userId, int expression) {
    return engineCall("ZE_FaciorSetTrainingAction", [&](ZuvEngine& engine) {
        return setParameter(engine, userId, NTFACIOR, "trainingExpression", static_cast<float>(expression));
    });
}

int ZE_FaciorGetTrainingTime(unsigned int userId, unsigned int* milliseconds) {
    return engineCall(
        "ZE_FaciorGetTrainingTime",
        [&](ZuvEngine& engine) {
            return readOnSuccess(engine, userId, NTFACIOR, "trainingTimeInSec", milliseconds,
                                 secondsToMilliseconds);
        },
        milliseconds);
}

int ZE_FaciorGetTrainedSignatureActions(unsigned int userId, unsigned int* expressions) {
    return engineCall(
        "ZE_FaciorGetTrainedSignatureActions",
        [&](ZuvEngine& engine) {
            return readAlways(engine, userId, NTFACIOR, "trainedActions", expressions, toUnsigned);
        },
        expressions);
}

int ZE_FaciorGetTrainedSignatureAvailable(unsigned int userId, int* available) {
    return engineCall(
        "ZE_FaciorGetTrainedSignatureAvailable",
        [&](ZuvEngine& engine) { return trainedSignatureAvailable(engine, userId, available); }, available);
}

int ZE_FaciorSetSignatureType(unsigned int userId, int type) {
    return engineCall("ZE_FaciorSetSignatureType", [&](ZuvEngine& engine) -> int {
        if (type != ZE_FACIOR_SIG_UNIVERSAL && type != ZE_FACIOR_SIG_TRAINED)
            return ZE_INVALID_ARGUMENT;
        int available = 0;
        const int code = trainedSignatureAvailable(engine, userId, &available);
        if (code != ZE_SUCCESS)
            return code;
        if (type == ZE_FACIOR_SIG_TRAINED && !available)
            return ZE_NO_SIGNATURE;
        return setParameter(engine, userId, NTFACIOR, "useUniversalSig",
                            type == ZE_FACIOR_SIG_UNIVERSAL ? 1.0f : 0.0f);
    });
}

int ZE_FaciorGetSignatureType(unsigned int userId, int* type) {
    return engineCall(
        "ZE_FaciorGetSignatureType",
        [&](ZuvEngine& engine) {
            return readAlways(engine, userId, NTFACIOR, "useUniversalSig", type, [](float value) {
                return toInt(value) == 1 ? ZE_FACIOR_SIG_UNIVERSAL : ZE_FACIOR_SIG_TRAINED;
            });
        },
        type);
}

// ---- Mentrix ----

namespace {

int setMentrix(const char* function, unsigned int userId, const char* name, float value) {
    return engineCall(function,
                      [&](ZuvEngine& engine) { return setParameter(engine, userId, MENTRIX, name, value); });
}

template <typename Out, typename Convert>
int getMentrix(const char* function, unsigned int userId, const std::string& name, Out* out,
               Convert convert) {
    return engineCall(
        function,
        [&](ZuvEngine& engine) { return readOnSuccess(engine, userId, MENTRIX, name, out, convert); }, out);
}

float identity(float value) {
    return value;
}

const char* const ACTION_THRESHOLDS[4] = {"action1Threshold", "action2Threshold", "action3Threshold",
                                          "action4Threshold"};

} // namespace

int ZE_MentrixSetActiveActions(unsigned int userId, unsigned int actions) {
    return engineCall("ZE_MentrixSetActiveActions", [&](ZuvEngine& engine) {
        const int code = setParameter(engine, userId, MENTRIX, "activeActions", static_cast<float>(actions));
        if (code != ZE_SUCCESS)
            return code;
        return setParameter(engine, userId, MENTRIX, "rebuildSignature", 1.0f);
    });
}

int ZE_MentrixGetActiveActions(unsigned int userId, unsigned int* actions) {
    return getMentrix("ZE_MentrixGetActiveActions", userId, "activeActions", actions, toUnsigned);
}

int ZE_MentrixGetTrainingTime(unsigned int userId, unsigned int* milliseconds) {
    return getMentrix("ZE_MentrixGetTrainingTime", userId, "trainingTimeInSec", milliseconds,
                      secondsToMilliseconds);
}

int ZE_MentrixSetTrainingControl(unsigned int userId, int control) {
    return setMentrix("ZE_MentrixSetTrainingControl", userId, "trainingControl", static_cast<float>(control));
}

int ZE_MentrixSetTrainingAction(unsigned int userId, int action) {
    return setMentrix("ZE_MentrixSetTrainingAction", userId, "trainingAction", static_cast<float>(action));
}

int ZE_MentrixGetTrainedSignatureActions(unsigned int userId, unsigned int* actions) {
    return getMentrix("ZE_MentrixGetTrainedSignatureActions", userId, "trainedActions", actions, toUnsigned);
}

int ZE_MentrixGetOverallSkillRating(unsigned int userId, float* rating) {
    return getMentrix("ZE_MentrixGetOverallSkillRating", userId, "overallSkillRating", rating, identity);
}

int ZE_MentrixGetActionSkillRating(unsigned int userId, int action, float* rating) {
    return getMentrix("ZE_MentrixGetActionSkillRating", userId, "actionRating" + std::to_string(action),
                      rating, identity);
}

int ZE_MentrixSetActivationLevel(unsigned int userId, int level) {
    return engineCall("ZE_MentrixSetActivationLevel", [&](ZuvEngine& engine) -> int {
        if (level < MIN_ACTIVATION_LEVEL || level > MAX_ACTIVATION_LEVEL)
            return ZE_VALUE_OUT_OF_RANGE;
        return setParameter(engine, userId, MENTRIX, "activationThreshold", static_cast<float>(level));
    });
}

int ZE_MentrixGetActivationLevel(unsigned int userId, int* level) {
    return getMentrix("ZE_MentrixGetActivationLevel", userId, "activationThreshold", level, toInt);
}

int ZE_MentrixSetActionSensitivity(unsigned int userId, int action1, int action2, int action3, int action4) {
    return engineCall("ZE_MentrixSetActionSensitivity", [&](ZuvEngine& engine) -> int {
        const int values[4] = {action1, action2, action3, action4};
        for (int value : values)
            if (value < MIN_ACTION_SENSITIVITY || value > MAX_ACTION_SENSITIVITY)
                return ZE_VALUE_OUT_OF_RANGE;
        for (int i = 0; i < 4; ++i) {
            const int code =
                setParameter(engine, userId, MENTRIX, ACTION_THRESHOLDS[i], static_cast<float>(values[i]));
            if (code != ZE_SUCCESS)
                return code;
        }
        return ZE_SUCCESS;
    });
}

int ZE_MentrixGetActionSensitivity(unsigned int userId, int* action1, int* action2, int* action3,
                                   int* action4) {
    return engineCall(
        "ZE_MentrixGetActionSensitivity",
        [&](ZuvEngine& engine) -> int {
            // All four are read, so that each read answers its own reply.
            Read reads[4];
            for (int i = 0; i < 4; ++i)
                reads[i] = readParameter(engine, userId, MENTRIX, ACTION_THRESHOLDS[i]);
            for (const Read& read : reads)
                if (read.code != ZE_SUCCESS)
                    return read.code;
            int* outputs[4] = {action1, action2, action3, action4};
            for (int i = 0; i < 4; ++i)
                *outputs[i] = toInt(reads[i].value);
            return ZE_SUCCESS;
        },
        action1, action2, action3, action4);
}

int ZE_MentrixStartSamplingNeutral(unsigned int userId) {
    return setMentrix("ZE_MentrixStartSamplingNeutral", userId, "autoSamplingNeutral", 1.0f);
}

int ZE_MentrixStopSamplingNeutral(unsigned int userId) {
    return setMentrix("ZE_MentrixStopSamplingNeutral", userId, "autoSamplingNeutral", 0.0f);
}

int ZE_MentrixSetSignatureCaching(unsigned int userId, unsigned int enabled) {
    return setMentrix("ZE_MentrixSetSignatureCaching", userId, "enableCachedClassifiers",
                      static_cast<float>(enabled));
}

int ZE_MentrixGetSignatureCaching(unsigned int userId, unsigned int* enabled) {
    return getMentrix("ZE_MentrixGetSignatureCaching", userId, "enableCachedClassifiers", enabled,
                      toUnsigned);
}

int ZE_MentrixSetSignatureSize(unsigned int userId, unsigned int size) {
    return setMentrix("ZE_MentrixSetSignatureSize", userId, "maxCachedClassifiers", static_cast<float>(size));
}

int ZE_MentrixGetSignatureSize(unsigned int userId, unsigned int* size) {
    return getMentrix("ZE_MentrixGetSignatureSize", userId, "maxCachedClassifiers", size, toUnsigned);
}

// ---- Detection reset ----

int ZE_ResetDetection(unsigned int userId, int suite, unsigned int detectionMask) {
    return engineCall("ZE_ResetDetection", [&](ZuvEngine& engine) -> int {
        std::vector<const char*> suites;
        switch (suite) {
        case ZE_SUITE_FACIOR:
            suites = {BLINK_WINK, HORIZONTAL_EYE, NTFACIOR};
            break;
        case ZE_SUITE_MOODRA: {
            // The Moodra bits, in the order in which the detections are reset.
            const struct {
                unsigned int bit;
                const char* suite;
            } moodra[] = {{1, "excitement"}, {8, "EngagementBoredom"}, {4, "frustration"}, {2, "Meditation"}};
            for (const auto& detection : moodra)
                if (detectionMask == 0 || (detectionMask & detection.bit) != 0)
                    suites.push_back(detection.suite);
            break;
        }
        case ZE_SUITE_MENTRIX:
            suites = {MENTRIX};
            break;
        default:
            return ZE_INVALID_ARGUMENT;
        }
        int result = ZE_SUCCESS;
        for (const char* name : suites) {
            const int code = setParameter(engine, userId, name, RESET_DETECTION_NAME, 1.0f);
            if (code != ZE_SUCCESS)
                result = code;
        }
        return result;
    });
}

// ---- Optimization ----

OptimizationParamHandle ZE_OptimizationParamCreate(void) {
    return guardedNew<OptimizationParam_s>("ZE_OptimizationParamCreate",
                                           [] { return new OptimizationParam_s; });
}

void ZE_OptimizationParamFree(OptimizationParamHandle param) {
    delete param;
}

int ZE_OptimizationParamGetVitalBits(OptimizationParamHandle param, int suite, int* vitalBits) {
    return localCall(
        "ZE_OptimizationParamGetVitalBits",
        [&]() -> int {
            const uint32_t* bits = vitalMaskOf(*param, suite);
            if (!bits)
                return ZE_INVALID_ARGUMENT;
            *vitalBits = static_cast<int>(*bits);
            return ZE_SUCCESS;
        },
        param, vitalBits);
}

int ZE_OptimizationParamSetVitalBits(OptimizationParamHandle param, int suite, unsigned int bits) {
    return localCall(
        "ZE_OptimizationParamSetVitalBits",
        [&]() -> int {
            uint32_t* stored = vitalMaskOf(*param, suite);
            if (!stored)
                return ZE_INVALID_ARGUMENT;
            *stored = bits;
            return ZE_SUCCESS;
        },
        param);
}

int ZE_OptimizationEnable(OptimizationParamHandle param) {
    return engineCall(
        "ZE_OptimizationEnable",
        [&](ZuvEngine& engine) {
            return engine.enableOptimization(true, param->faciorVitalBits, param->moodraVitalBits,
                                             param->mentrixVitalBits);
        },
        param);
}

int ZE_OptimizationIsEnabled(bool* enabled) {
    return engineCall(
        "ZE_OptimizationIsEnabled", [&](ZuvEngine& engine) { return engine.isOptimizationEnabled(enabled); },
        enabled);
}

int ZE_OptimizationDisable(void) {
    return engineCall("ZE_OptimizationDisable",
                      [](ZuvEngine& engine) { return engine.disableOptimization(); });
}

int ZE_OptimizationGetParam(OptimizationParamHandle param) {
    return engineCall(
        "ZE_OptimizationGetParam", [&](ZuvEngine& engine) { return engine.getOptimization(param); }, param);
}

// ---- Gyroscope ----

int ZE_HeadsetGetGyroDelta(unsigned int userId, int* dx, int* dy) {
    return engineCall(
        "ZE_HeadsetGetGyroDelta",
        [&](ZuvEngine& engine) {
            int x = 0;
            int y = 0;
            const int code = engine.gyroDelta(userId, &x, &y);
            *dx = x;
            *dy = y;
            return code;
        },
        dx, dy);
}

int ZE_HeadsetGyroReZero(unsigned int userId) {
    return engineCall("ZE_HeadsetGyroReZero", [&](ZuvEngine& engine) { return engine.gyroReZero(userId); });
}

// ---- Hardware and diagnostics ----

int ZE_HardwareGetVersion(unsigned int userId, unsigned int* version) {
    return engineCall(
        "ZE_HardwareGetVersion",
        [&](ZuvEngine& engine) {
            // An unknown user answers with an empty text, which reads as 0.
            std::string text;
            engine.hardwareInfo(userId, text);
            *version = hardwareVersionFromText(text);
            return static_cast<int>(ZE_SUCCESS);
        },
        version);
}

int ZE_EnableDiagnostics(const char* fileName, int enable, int /*reserved*/) {
    return localCall("ZE_EnableDiagnostics", [&]() -> int {
        if (enable) {
            if (!fileName)
                return ZE_INVALID_ARGUMENT;
            logSetFileName(fileName);
            logSetLevel(LOG_INFO);
            logSetFlags(LOG_FLAG_FLUSH | LOG_FLAG_APPEND);
        } else {
            logClose();
            logSetLevel(LOG_NONE);
            logSetFlags(LOG_FLAG_FLUSH | LOG_FLAG_STDOUT | LOG_FLAG_APPEND);
        }
        return ZE_SUCCESS;
    });
}
