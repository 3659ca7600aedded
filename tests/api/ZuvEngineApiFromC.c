/* A C caller of the engine API: the header must compile as C and the calls
 * must link from C. Runs without an engine; the C++ test checks the codes. */

#include "api/ZuvEngineApi.h"

#include <stddef.h>

/* Fills codes with the results of a fixed sequence of calls (see the test)
 * and answers how many it wrote. */
int zeCallsFromC(int* codes, int capacity);

int zeCallsFromC(int* codes, int capacity) {
    ZuvEngineEventHandle event = ZE_ZuvEngineEventCreate();
    ZuvEngineEventHandle profile = ZE_ProfileEventCreate();
    OptimizationParamHandle param = ZE_OptimizationParamCreate();
    ZuvStateHandle state = ZS_Create();
    int user = -1;
    unsigned int size = 99u;
    int bits = 0;
    unsigned int version = 5u;
    bool enabled = false;
    int n = 0;
    if (!event || !profile || !param || !state || capacity < 16)
        return -1;
    codes[n++] = ZE_EngineGetNextEvent(event);
    codes[n++] = ZE_ZuvEngineEventGetType(event);
    codes[n++] = ZE_ZuvEngineEventGetUserId(event, &user);
    codes[n++] = ZE_ZuvEngineEventGetUserId(profile, &user);
    codes[n++] = user;
    codes[n++] = ZE_ZuvEngineEventGetType(profile);
    codes[n++] = ZE_GetUserProfileSize(profile, &size);
    codes[n++] = (int)size;
    codes[n++] = ZE_ZuvEngineEventGetZuvState(event, state);
    codes[n++] = ZE_OptimizationParamSetVitalBits(param, ZE_SUITE_MOODRA, 6u);
    codes[n++] = ZE_OptimizationParamGetVitalBits(param, ZE_SUITE_MOODRA, &bits);
    codes[n++] = bits;
    codes[n++] = ZE_OptimizationIsEnabled(&enabled);
    codes[n++] = ZE_HardwareGetVersion(0u, &version);
    codes[n++] = ZE_FaciorSetThreshold(0u, ZE_FACIOR_SMILE, ZE_FACIOR_SENSITIVITY, 500);
    codes[n++] = ZE_EngineRemoteConnect(NULL, ZE_DEFAULT_REMOTE_PORT);
    ZS_Free(state);
    ZE_OptimizationParamFree(param);
    ZE_ZuvEngineEventFree(profile);
    ZE_ZuvEngineEventFree(event);
    ZE_ZuvEngineEventFree(NULL);
    return n;
}
