// The suite, profile, reset, optimization, gyroscope and hardware functions
// against a local engine: what each sends (keys and values, in order), what
// it refuses before sending, and how it passes the engine's codes on.

#include "ApiTestSupport.h"

#include "api/HardwareVersion.h"
#include "api/ZuvEngineApi.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Zuvion;
using namespace ZuvTest;

namespace {

using EngineApiSuites = LocalApiTest;

struct SetCase {
    const char* name;
    std::function<int()> call;
    std::vector<PostedRequest> sent;
};

} // namespace

TEST_F(EngineApiSuites, SettersSendTheirSuiteParametersAsFloats) {
    const unsigned int u = USER;
    const std::vector<SetCase> cases = {
        {"smile sensitivity",
         [=] { return ZE_FaciorSetThreshold(u, ZE_FACIOR_SMILE, ZE_FACIOR_SENSITIVITY, 500); },
         {setRequest("ntfacior-slider_flag", 1), setRequest("ntfacior-Class_2_sensitivity", 500)}},
        {"furrow sensitivity",
         [=] { return ZE_FaciorSetThreshold(u, ZE_FACIOR_FURROW, 0, 1000); },
         {setRequest("ntfacior-slider_flag", 1), setRequest("ntfacior-Class_14_sensitivity", 1000)}},
        {"blink sensitivity",
         [=] { return ZE_FaciorSetThreshold(u, ZE_FACIOR_BLINK, 0, 0); },
         {setRequest("blinkWinkG3-slider_flag", 1), setRequest("blinkWinkG3-blink_sensitivity", 0)}},
        {"right wink sensitivity",
         [=] { return ZE_FaciorSetThreshold(u, ZE_FACIOR_WINK_RIGHT, 0, 9); },
         {setRequest("blinkWinkG3-slider_flag", 1), setRequest("blinkWinkG3-rightWink_sensitivity", 9)}},
        {"eye sensitivity",
         [=] { return ZE_FaciorSetThreshold(u, ZE_FACIOR_HORIEYE, 0, 700); },
         {setRequest("he-slider_flag", 1), setRequest("he-horieye_sensitivity", 700)}},
        {"facior training control",
         [=] { return ZE_FaciorSetTrainingControl(u, 1); },
         {setRequest("ntfacior-trainingControl", 1)}},
        {"facior training action",
         [=] { return ZE_FaciorSetTrainingAction(u, ZE_FACIOR_LAUGH); },
         {setRequest("ntfacior-trainingExpression", 512)}},
        {"universal signature",
         [=] { return ZE_FaciorSetSignatureType(u, ZE_FACIOR_SIG_UNIVERSAL); },
         {getRequest("ntfacior-trainedSigEnabled"), setRequest("ntfacior-useUniversalSig", 1)}},
        {"active actions",
         [=] { return ZE_MentrixSetActiveActions(u, 0x46); },
         {setRequest("mentrix-activeActions", 0x46), setRequest("mentrix-rebuildSignature", 1)}},
        {"mentrix training control",
         [=] { return ZE_MentrixSetTrainingControl(u, 2); },
         {setRequest("mentrix-trainingControl", 2)}},
        {"mentrix training action",
         [=] { return ZE_MentrixSetTrainingAction(u, 4); },
         {setRequest("mentrix-trainingAction", 4)}},
        {"activation level",
         [=] { return ZE_MentrixSetActivationLevel(u, 7); },
         {setRequest("mentrix-activationThreshold", 7)}},
        {"action sensitivities",
         [=] { return ZE_MentrixSetActionSensitivity(u, 1, 2, 9, 10); },
         {setRequest("mentrix-action1Threshold", 1), setRequest("mentrix-action2Threshold", 2),
          setRequest("mentrix-action3Threshold", 9), setRequest("mentrix-action4Threshold", 10)}},
        {"start neutral sampling",
         [=] { return ZE_MentrixStartSamplingNeutral(u); },
         {setRequest("mentrix-autoSamplingNeutral", 1)}},
        {"stop neutral sampling",
         [=] { return ZE_MentrixStopSamplingNeutral(u); },
         {setRequest("mentrix-autoSamplingNeutral", 0)}},
        {"signature caching",
         [=] { return ZE_MentrixSetSignatureCaching(u, 0); },
         {setRequest("mentrix-enableCachedClassifiers", 0)}},
        {"signature size",
         [=] { return ZE_MentrixSetSignatureSize(u, 9); },
         {setRequest("mentrix-maxCachedClassifiers", 9)}},
        {"facior reset",
         [=] { return ZE_ResetDetection(u, ZE_SUITE_FACIOR, 0); },
         {setRequest("blinkWinkG3-resetDetection", 1), setRequest("he-resetDetection", 1),
          setRequest("ntfacior-resetDetection", 1)}},
        {"moodra reset, all",
         [=] { return ZE_ResetDetection(u, ZE_SUITE_MOODRA, 0); },
         {setRequest("excitement-resetDetection", 1), setRequest("EngagementBoredom-resetDetection", 1),
          setRequest("frustration-resetDetection", 1), setRequest("Meditation-resetDetection", 1)}},
        {"moodra reset, meditation",
         [=] { return ZE_ResetDetection(u, ZE_SUITE_MOODRA, 2); },
         {setRequest("Meditation-resetDetection", 1)}},
        {"moodra reset, excitement and frustration",
         [=] { return ZE_ResetDetection(u, ZE_SUITE_MOODRA, 5); },
         {setRequest("excitement-resetDetection", 1), setRequest("frustration-resetDetection", 1)}},
        {"mentrix reset",
         [=] { return ZE_ResetDetection(u, ZE_SUITE_MENTRIX, 0); },
         {setRequest("mentrix-resetDetection", 1)}},
    };
    for (const SetCase& c : cases) {
        EXPECT_EQ(c.call(), 0) << c.name;
        EXPECT_EQ(requests->take(), c.sent) << c.name;
    }
    // The main thread took them: the values are the profile's now.
    EXPECT_EQ(stored("mentrix-activationThreshold"), 7.0f);
    EXPECT_EQ(stored("ntfacior-Class_2_sensitivity"), 500.0f);
    EXPECT_EQ(stored("mentrix-action4Threshold"), 10.0f);
}

TEST_F(EngineApiSuites, BadArgumentsAreRefusedBeforeAnythingIsSent) {
    const unsigned int u = USER;
    int i = 0;
    struct Case {
        const char* name;
        std::function<int()> call;
        int code;
    };
    const std::vector<Case> cases = {
        {"sensitivity above 1000", [=] { return ZE_FaciorSetThreshold(u, ZE_FACIOR_SMILE, 0, 1001); },
         ZE_VALUE_OUT_OF_RANGE},
        {"negative sensitivity", [=] { return ZE_FaciorSetThreshold(u, ZE_FACIOR_SMILE, 0, -1); },
         ZE_VALUE_OUT_OF_RANGE},
        {"neutral sensitivity", [=] { return ZE_FaciorSetThreshold(u, ZE_FACIOR_NEUTRAL, 0, 5); },
         ZE_INVALID_ARGUMENT},
        {"no expression's bit", [=] { return ZE_FaciorSetThreshold(u, 3, 0, 5); }, ZE_INVALID_ARGUMENT},
        {"other threshold kind", [=] { return ZE_FaciorSetThreshold(u, ZE_FACIOR_SMILE, 1, 5); },
         ZE_INVALID_ARGUMENT},
        {"threshold read, null", [=] { return ZE_FaciorGetThreshold(u, ZE_FACIOR_SMILE, 0, nullptr); },
         ZE_INVALID_ARGUMENT},
        {"threshold read, no expression's bit", [&] { return ZE_FaciorGetThreshold(u, 4096, 0, &i); },
         ZE_INVALID_ARGUMENT},
        {"threshold read, other kind", [&] { return ZE_FaciorGetThreshold(u, ZE_FACIOR_SMILE, 2, &i); },
         ZE_INVALID_ARGUMENT},
        {"signature type 2", [=] { return ZE_FaciorSetSignatureType(u, 2); }, ZE_INVALID_ARGUMENT},
        {"activation level 0", [=] { return ZE_MentrixSetActivationLevel(u, 0); }, ZE_VALUE_OUT_OF_RANGE},
        {"activation level 8", [=] { return ZE_MentrixSetActivationLevel(u, 8); }, ZE_VALUE_OUT_OF_RANGE},
        {"third sensitivity 11", [=] { return ZE_MentrixSetActionSensitivity(u, 5, 5, 11, 5); },
         ZE_VALUE_OUT_OF_RANGE},
        {"first sensitivity 0", [=] { return ZE_MentrixSetActionSensitivity(u, 0, 5, 5, 5); },
         ZE_VALUE_OUT_OF_RANGE},
        {"sensitivity read, one null", [&] { return ZE_MentrixGetActionSensitivity(u, &i, &i, nullptr, &i); },
         ZE_INVALID_ARGUMENT},
        {"reset of suite 3", [=] { return ZE_ResetDetection(u, 3, 0); }, ZE_INVALID_ARGUMENT},
        {"reset of suite -1", [=] { return ZE_ResetDetection(u, -1, 0); }, ZE_INVALID_ARGUMENT},
        {"profile without bytes", [=] { return ZE_SetUserProfile(u, nullptr, 4); }, ZE_INVALID_ARGUMENT},
        {"profile of length 0",
         [=] {
             const unsigned char byte = 0;
             return ZE_SetUserProfile(u, &byte, 0);
         },
         ZE_INVALID_ARGUMENT},
        {"profile into no event", [=] { return ZE_GetUserProfile(u, nullptr); }, ZE_INVALID_ARGUMENT},
        {"gyro delta without dy", [&] { return ZE_HeadsetGetGyroDelta(u, &i, nullptr); },
         ZE_INVALID_ARGUMENT},
        {"enable without a record", [] { return ZE_OptimizationEnable(nullptr); }, ZE_INVALID_ARGUMENT},
        {"enabled into null", [] { return ZE_OptimizationIsEnabled(nullptr); }, ZE_INVALID_ARGUMENT},
        {"setting into null", [] { return ZE_OptimizationGetParam(nullptr); }, ZE_INVALID_ARGUMENT},
        {"version into null", [=] { return ZE_HardwareGetVersion(u, nullptr); }, ZE_INVALID_ARGUMENT},
        {"training time into null", [=] { return ZE_MentrixGetTrainingTime(u, nullptr); },
         ZE_INVALID_ARGUMENT},
        {"actions into null", [=] { return ZE_FaciorGetTrainedSignatureActions(u, nullptr); },
         ZE_INVALID_ARGUMENT},
        {"rating into null", [=] { return ZE_MentrixGetActionSkillRating(u, 2, nullptr); },
         ZE_INVALID_ARGUMENT},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.call(), c.code) << c.name;
        EXPECT_TRUE(requests->take().empty()) << c.name;
    }
    EXPECT_TRUE(detection->checked().empty());
}

namespace {

// A reader of one output as a call that hands the output back as a double.
template <typename T> std::function<int(double&)> reading(std::function<int(T*)> read) {
    return [read](double& out) {
        T value{};
        const int code = read(&value);
        out = static_cast<double>(value);
        return code;
    };
}
template <typename T> std::function<int(double&)> reading(int (*read)(unsigned int, T*), unsigned int user) {
    return reading<T>([read, user](T* out) { return read(user, out); });
}
std::function<int(double&)> threshold(unsigned int user, int expression) {
    return reading<int>([=](int* out) { return ZE_FaciorGetThreshold(user, expression, 0, out); });
}

} // namespace

TEST_F(EngineApiSuites, ReadersConvertTheStoredValues) {
    const unsigned int u = USER;
    struct Case {
        const char* name;
        std::function<int(double&)> call;
        std::vector<PostedRequest> sent;
        double value;
    };
    const std::vector<Case> cases = {
        {"smile threshold",
         threshold(u, ZE_FACIOR_SMILE),
         {getRequest("ntfacior-Class_2_sensitivity")},
         402}, // 402.7 truncated
        {"neutral threshold",
         threshold(u, ZE_FACIOR_NEUTRAL),
         {getRequest("ntfacior-Class_0_sensitivity")},
         400},
        {"left wink threshold",
         threshold(u, ZE_FACIOR_WINK_LEFT),
         {getRequest("blinkWinkG3-leftWink_sensitivity")},
         320},
        {"facior training time",
         reading(ZE_FaciorGetTrainingTime, u),
         {getRequest("ntfacior-trainingTimeInSec")},
         8000},
        {"facior trained actions",
         reading(ZE_FaciorGetTrainedSignatureActions, u),
         {getRequest("ntfacior-trainedActions")},
         385},
        {"trained signature available",
         reading(ZE_FaciorGetTrainedSignatureAvailable, u),
         {getRequest("ntfacior-trainedSigEnabled")},
         0},
        {"signature type",
         reading(ZE_FaciorGetSignatureType, u),
         {getRequest("ntfacior-useUniversalSig")},
         ZE_FACIOR_SIG_UNIVERSAL},
        {"active actions", reading(ZE_MentrixGetActiveActions, u), {getRequest("mentrix-activeActions")}, 6},
        {"mentrix training time",
         reading(ZE_MentrixGetTrainingTime, u),
         {getRequest("mentrix-trainingTimeInSec")},
         2500},
        {"mentrix trained actions",
         reading(ZE_MentrixGetTrainedSignatureActions, u),
         {getRequest("mentrix-trainedActions")},
         3},
        {"overall skill",
         reading(ZE_MentrixGetOverallSkillRating, u),
         {getRequest("mentrix-overallSkillRating")},
         0.25},
        {"push skill",
         reading<float>([=](float* out) { return ZE_MentrixGetActionSkillRating(u, 2, out); }),
         {getRequest("mentrix-actionRating2")},
         0.75},
        {"activation level",
         reading(ZE_MentrixGetActivationLevel, u),
         {getRequest("mentrix-activationThreshold")},
         3},
        {"signature caching",
         reading(ZE_MentrixGetSignatureCaching, u),
         {getRequest("mentrix-enableCachedClassifiers")},
         1},
        {"signature size",
         reading(ZE_MentrixGetSignatureSize, u),
         {getRequest("mentrix-maxCachedClassifiers")},
         4},
    };
    for (const Case& c : cases) {
        double value = -1;
        EXPECT_EQ(c.call(value), 0) << c.name;
        EXPECT_EQ(value, c.value) << c.name;
        EXPECT_EQ(requests->take(), c.sent) << c.name;
    }

    int a = 0, b = 0, c = 0, d = 0;
    EXPECT_EQ(ZE_MentrixGetActionSensitivity(u, &a, &b, &c, &d), 0);
    EXPECT_EQ(std::vector<int>({a, b, c, d}), std::vector<int>({5, 6, 7, 8}));
    EXPECT_EQ(requests->take(),
              std::vector<PostedRequest>(
                  {getRequest("mentrix-action1Threshold"), getRequest("mentrix-action2Threshold"),
                   getRequest("mentrix-action3Threshold"), getRequest("mentrix-action4Threshold")}));
}

TEST_F(EngineApiSuites, AnUnknownUserIsAnsweredAsEachFunctionPromises) {
    const unsigned int nobody = UNKNOWN_USER;
    // The threshold read answers 0 whatever the engine said and writes 0.
    int threshold = 99;
    EXPECT_EQ(ZE_FaciorGetThreshold(nobody, ZE_FACIOR_SMILE, 0, &threshold), 0);
    EXPECT_EQ(threshold, 0);
    // Written always: the failed read's 0 (the signature type: trained).
    unsigned int actions = 99;
    int available = 99;
    int type = 99;
    EXPECT_EQ(ZE_FaciorGetTrainedSignatureActions(nobody, &actions), ZE_NO_SUCH_USER);
    EXPECT_EQ(ZE_FaciorGetTrainedSignatureAvailable(nobody, &available), ZE_NO_SUCH_USER);
    EXPECT_EQ(ZE_FaciorGetSignatureType(nobody, &type), ZE_NO_SUCH_USER);
    EXPECT_EQ(std::vector<int>({static_cast<int>(actions), available, type}),
              std::vector<int>({0, 0, ZE_FACIOR_SIG_TRAINED}));
    // Written on success only.
    int level = 99;
    unsigned int time = 99;
    float rating = 99.0f;
    EXPECT_EQ(ZE_MentrixGetActivationLevel(nobody, &level), ZE_NO_SUCH_USER);
    EXPECT_EQ(ZE_FaciorGetTrainingTime(nobody, &time), ZE_NO_SUCH_USER);
    EXPECT_EQ(ZE_MentrixGetOverallSkillRating(nobody, &rating), ZE_NO_SUCH_USER);
    EXPECT_EQ(level, 99);
    EXPECT_EQ(time, 99u);
    EXPECT_EQ(rating, 99.0f);
    int a = 1, b = 2, c = 3, d = 4;
    EXPECT_EQ(ZE_MentrixGetActionSensitivity(nobody, &a, &b, &c, &d), ZE_NO_SUCH_USER);
    EXPECT_EQ(std::vector<int>({a, b, c, d}), std::vector<int>({1, 2, 3, 4}));
    EXPECT_EQ(requests->take().size(), 11u); // every read was made, the four sensitivities too

    // A signature type for nobody: the availability read's code, no set.
    EXPECT_EQ(ZE_FaciorSetSignatureType(nobody, ZE_FACIOR_SIG_UNIVERSAL), ZE_NO_SUCH_USER);
    EXPECT_EQ(requests->take(), std::vector<PostedRequest>({getRequest("ntfacior-trainedSigEnabled")}));
    EXPECT_EQ(ZE_MentrixSetActivationLevel(nobody, 3), ZE_NO_SUCH_USER);
    unsigned int version = 99;
    EXPECT_EQ(ZE_HardwareGetVersion(nobody, &version), 0);
    EXPECT_EQ(version, 0u);
    int dx = 5, dy = 5;
    EXPECT_EQ(ZE_HeadsetGetGyroDelta(nobody, &dx, &dy), ZE_NO_SUCH_USER);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
    EXPECT_EQ(ZE_HeadsetGyroReZero(nobody), ZE_NO_SUCH_USER);
}

TEST_F(EngineApiSuites, TheEnginesCodesArePassedOnAndStopTheSequencesThatStopAtFailures) {
    const unsigned int u = USER;
    const auto key = [](const char* name) { return parameterKey(name); };

    // A detection's own code comes back; the value is not stored.
    detection->setCheckAnswerFor(key("mentrix-activationThreshold"), 0x305);
    EXPECT_EQ(ZE_MentrixSetActivationLevel(u, 5), 0x305);
    EXPECT_EQ(stored("mentrix-activationThreshold"), 3.0f);
    requests->take();

    // The slider flag's answer does not matter; the sensitivity's does.
    detection->setCheckAnswerFor(key("he-slider_flag"), 0x304);
    EXPECT_EQ(ZE_FaciorSetThreshold(u, ZE_FACIOR_HORIEYE, 0, 250), 0);
    EXPECT_EQ(stored("he-horieye_sensitivity"), 250.0f);
    detection->setCheckAnswerFor(key("he-horieye_sensitivity"), 0x800);
    EXPECT_EQ(ZE_FaciorSetThreshold(u, ZE_FACIOR_HORIEYE, 0, 260), 0x800);
    requests->take();

    // The active actions stop before the rebuild.
    detection->setCheckAnswerFor(key("mentrix-activeActions"), 0x306);
    EXPECT_EQ(ZE_MentrixSetActiveActions(u, 6), 0x306);
    EXPECT_EQ(requests->take(), std::vector<PostedRequest>({setRequest("mentrix-activeActions", 6)}));

    // The sensitivities stop at the first failure.
    detection->setCheckAnswerFor(key("mentrix-action2Threshold"), 0x307);
    EXPECT_EQ(ZE_MentrixSetActionSensitivity(u, 2, 3, 4, 5), 0x307);
    EXPECT_EQ(requests->take(), std::vector<PostedRequest>({setRequest("mentrix-action1Threshold", 2),
                                                            setRequest("mentrix-action2Threshold", 3)}));

    // The reset sends all its requests and answers the last failure.
    detection->setCheckAnswerFor(key("excitement-resetDetection"), 0x304);
    detection->setCheckAnswerFor(key("frustration-resetDetection"), 0x305);
    detection->setCheckAnswerFor(key("Meditation-resetDetection"), CHECK_HANDLED);
    EXPECT_EQ(ZE_ResetDetection(u, ZE_SUITE_MOODRA, 0), 0x305);
    EXPECT_EQ(requests->take().size(), 4u);

    // The trained signature is refused while none exists, and taken once one does.
    EXPECT_EQ(ZE_FaciorSetSignatureType(u, ZE_FACIOR_SIG_TRAINED), ZE_NO_SIGNATURE);
    EXPECT_EQ(requests->take(), std::vector<PostedRequest>({getRequest("ntfacior-trainedSigEnabled")}));
    ASSERT_EQ(getEngineInstance()->setParameter(u, "ntfacior", "trainedSigEnabled", 1.0f), 0);
    requests->take();
    EXPECT_EQ(ZE_FaciorSetSignatureType(u, ZE_FACIOR_SIG_TRAINED), 0);
    EXPECT_EQ(requests->take(), std::vector<PostedRequest>({getRequest("ntfacior-trainedSigEnabled"),
                                                            setRequest("ntfacior-useUniversalSig", 0)}));
    int type = -1;
    EXPECT_EQ(ZE_FaciorGetSignatureType(u, &type), 0);
    EXPECT_EQ(type, ZE_FACIOR_SIG_TRAINED);
}

TEST_F(EngineApiSuites, ProfilesTravelAsBytes) {
    ZuvEngineEventHandle event = ZE_ZuvEngineEventCreate();
    ASSERT_EQ(ZE_GetUserProfile(USER, event), 0);
    ASSERT_EQ(ZE_ZuvEngineEventGetType(event), ZE_PROFILE_EVENT);
    int user = -1;
    EXPECT_EQ(ZE_ZuvEngineEventGetUserId(event, &user), 0);
    EXPECT_EQ(user, static_cast<int>(USER));
    unsigned int size = 0;
    ASSERT_EQ(ZE_GetUserProfileSize(event, &size), 0);
    ASSERT_GT(size, 0u);
    std::vector<unsigned char> bytes(size);
    ASSERT_EQ(ZE_GetUserProfileBytes(event, bytes.data(), size), 0);

    // Changed, then the saved bytes put back: the old value returns.
    ASSERT_EQ(ZE_MentrixSetActivationLevel(USER, 6), 0);
    EXPECT_EQ(ZE_SetUserProfile(USER, bytes.data(), size), 0);
    EXPECT_EQ(stored("mentrix-activationThreshold"), 3.0f);

    const unsigned char garbage[] = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'r', 'o', 'f', 'i', 'l', 'e'};
    EXPECT_EQ(ZE_SetUserProfile(USER, garbage, sizeof garbage), ZE_BAD_PROFILE_ARCHIVE);
    EXPECT_EQ(ZE_SetUserProfile(UNKNOWN_USER, bytes.data(), size), ZE_NO_SUCH_USER);
    EXPECT_EQ(ZE_GetUserProfile(UNKNOWN_USER, event), ZE_NO_SUCH_USER);

    // The default profile: a new, empty one, which has no user.
    ASSERT_EQ(ZE_GetDefaultProfile(event), 0);
    EXPECT_EQ(ZE_ZuvEngineEventGetUserId(event, &user), ZE_DEFAULT_PROFILE_HAS_NO_USER);
    unsigned int emptySize = 0;
    ASSERT_EQ(ZE_GetUserProfileSize(event, &emptySize), 0);
    EXPECT_LT(emptySize, size);
    ZE_ZuvEngineEventFree(event);
}

TEST_F(EngineApiSuites, OptimizationIsSwitchedForEveryUser) {
    OptimizationParamHandle param = ZE_OptimizationParamCreate();
    ASSERT_EQ(ZE_OptimizationParamSetVitalBits(param, ZE_SUITE_FACIOR, 5u), 0);
    ASSERT_EQ(ZE_OptimizationEnable(param), 0);
    bool enabled = false;
    EXPECT_EQ(ZE_OptimizationIsEnabled(&enabled), 0);
    EXPECT_TRUE(enabled);
    OptimizationParamHandle current = ZE_OptimizationParamCreate();
    EXPECT_EQ(ZE_OptimizationGetParam(current), 0);
    EXPECT_EQ(*current, (OptimizationParam_s{true, 5u, 0xffffffffu, 0xffffffffu}));
    ASSERT_FALSE(detection->applied().empty());
    EXPECT_EQ(detection->applied().back(), *current);

    const int cleared = detection->count("clearOptimization");
    EXPECT_EQ(ZE_OptimizationDisable(), 0);
    EXPECT_EQ(ZE_OptimizationIsEnabled(&enabled), 0);
    EXPECT_FALSE(enabled);
    EXPECT_EQ(detection->count("clearOptimization"), cleared + 1);
    ZE_OptimizationParamFree(current);
    ZE_OptimizationParamFree(param);
}

TEST_F(EngineApiSuites, HardwareVersionComesFromTheDeviceText) {
    unsigned int version = 0;
    EXPECT_EQ(ZE_HardwareGetVersion(USER, &version), 0);
    EXPECT_EQ(version, 1563u * 65536u + 7u);
}

TEST(HardwareVersion, ReadsTheTwoVersionsItemByItemAsTheDetectionsDo) {
    struct Case {
        const char* text;
        uint32_t version;
    };
    const Case cases[] = {
        // The forms the inputs report.
        {"serialNumber:SN1,dongleVersion:7,headsetVersion:1563", 1563u << 16 | 7u},
        {"dongleVersion:7,headsetVersion:1563", 1563u << 16 | 7u},
        {"fileName:a.csv,sr:128,headsetVersion:1376,dongleVersion:4624", 1376u << 16 | 4624u},
        {"serialNumber:SN1", 0},
        {"", 0},
        // Whatever the other items hold does not matter.
        {"serialNumber:,dongleVersion:7,headsetVersion:1563", 1563u << 16 | 7u},
        {"serialNumber:SN 1,dongleVersion:7,headsetVersion:1563", 1563u << 16 | 7u},
        {"serialNumber:a:b,dongleVersion:7,headsetVersion", 7u},
        // A version item must be exactly the key and a 16-bit decimal number.
        {"dongleVersion:7,dongleVersion:9", 7u},
        {"dongleVersion:12abc,headsetVersion:x", 0},
        {"dongleVersion : 7", 0},
        {"dongleVersion:65535,headsetVersion:65536", 0xffffu},
        {"dongleVersion:-1,headsetVersion:99999999999999999999", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hardwareVersionFromText(c.text), c.version) << c.text;
}
