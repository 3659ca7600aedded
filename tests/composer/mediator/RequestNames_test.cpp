#include "composer/mediator/RequestNames.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Zuvion;
using namespace Zuvion::Composer;

TEST(RequestNames, KeysSplitIntoSuiteAndName) {
    const struct {
        const char* key;
        bool split;
        const char* suite;
        const char* name;
    } cases[] = {{"mentrix-trainingControl", true, "mentrix", "trainingControl"},
                 {"a-b-c", true, "a", "b"},
                 {"-x", true, "", "x"},
                 {"x-", true, "x", ""},
                 {"mentrix", false, "kept", "kept"},
                 {"", false, "kept", "kept"}};
    for (const auto& c : cases) {
        QString suite = "kept";
        QString name = "kept";
        EXPECT_EQ(splitParameterKey(c.key, suite, name), c.split) << c.key;
        EXPECT_EQ(suite, c.suite) << c.key;
        EXPECT_EQ(name, c.name) << c.key;
    }
}

TEST(RequestNames, ValuesBecomeTheTextOfAnUnsigned32BitWholePart) {
    const struct {
        float value;
        const char* text;
        bool passable;
    } cases[] = {{1.7f, "1", true},           {0.5f, "0", true},          {-1.0f, "4294967295", true},
                 {-1.7f, "4294967295", true}, {6.0f, "6", true},          {4294967296.0f, "0", true},
                 {-0.5f, "0", true},          {NAN, "nan", false},        {INFINITY, "inf", false},
                 {1.0e19f, "1e+19", false},   {-1.0e19f, "-1e+19", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(valueText(c.value), c.text) << c.value;
        EXPECT_EQ(isPassableValue(c.value), c.passable) << c.value;
    }
}

TEST(RequestNames, ParameterRequestsAreNamedBySuiteAndTrainingControl) {
    const struct {
        bool set;
        const char* key;
        float value;
        const char* name;
    } cases[] = {{true, "mentrix-activeActions", 2, "MENTRIX_SET"},
                 {true, "mentrix-trainingControl", 1.7f, "MENTRIX_START"},
                 {true, "mentrix-trainingControl", 2, "MENTRIX_ACCEPT"},
                 {true, "mentrix-trainingControl", 3, "MENTRIX_REJECT"},
                 {true, "mentrix-trainingControl", 4, "MENTRIX_ERASE"},
                 {true, "mentrix-trainingControl", 5, "MENTRIX_RESET"},
                 {true, "mentrix-trainingControl", 6, "error: unknown training control [6]"},
                 {true, "mentrix-trainingControl", -1, "error: unknown training control [4294967295]"},
                 {true, "mentrix-trainingControl", NAN, "error: unknown training control [nan]"},
                 {true, "excitement-x", 1, "MOODRA_SET"},
                 {true, "mentrix", 1, "FACIOR_SET"},
                 {true, "ntfacior-trainingControl", 1, "FACIOR_SET"},
                 {true, "-trainingControl", 1, "FACIOR_SET"},
                 {false, "mentrix-trainingControl", 0, "MENTRIX_GET"},
                 {false, "excitement-x", 0, "MOODRA_GET"},
                 {false, "ntfacior-x", 0, "FACIOR_GET"}};
    for (const auto& c : cases) {
        RequestEvent request;
        if (c.set)
            request.makeSetParameter(0, c.key, c.value);
        else
            request.makeGetParameter(0, c.key);
        EXPECT_EQ(requestName(request), c.name) << c.key << " " << c.value;
    }
}

TEST(RequestNames, OtherRequestsAreNamedByType) {
    RequestEvent request;
    const struct {
        void (*make)(RequestEvent&);
        const char* name;
    } cases[] = {
        {[](RequestEvent& r) { r.makeSetUserProfile(0, nullptr); }, "PROFILE_SET"},
        {[](RequestEvent& r) { r.makeGetUserProfile(1); }, "PROFILE_GET"},
        {[](RequestEvent& r) { r.makeUserCount(); }, "GET_NUMBER_OF_USER"},
        {[](RequestEvent& r) { r.makeInputDeviceCommand(0, 3); }, "ZUVENGINE_API_REQUEST"},
        {[](RequestEvent& r) { r.makeHardwareInfo(0); }, "ZUVENGINE_API_REQUEST"},
        {[](RequestEvent& r) { r.makeGyroDelta(0); }, "HEADSET_GET_GYRO_DELTA"},
        {[](RequestEvent& r) { r.makeGyroReZero(0); }, "HEADSET_GYRO_REZERO"},
        {[](RequestEvent& r) { r.makeSetOptimization(OptimizationParam_s()); }, "SET_OPTIMIZATION_PARAM"},
        {[](RequestEvent& r) { r.makeGetOptimization(); }, "GET_OPTIMIZATION_PARAM"},
    };
    for (const auto& c : cases) {
        c.make(request);
        EXPECT_EQ(requestName(request), c.name);
    }
    EXPECT_EQ(requestName(RequestEvent()), "ZUVENGINE_API_REQUEST"); // type 0
}
