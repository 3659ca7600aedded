#pragma once
// A recorded data file played as an application sees it: through the local
// engine that ZE_EngineConnect assembles from a zdk.cfg naming the file
// (offline stream, not paced), every state event read with
// ZE_EngineGetNextEvent until the file's user goes.

#include "api/ZuvEngineApi.h"
#include "model/state/ZuvState.h"
#include "support/TempDir.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace ZuvTest {

struct ApiPlay {
    bool connected = false;
    bool ended = false; // the user went within the limit
    bool disconnected = false;
    std::vector<ZuvState> states;
    std::vector<int> users; // the user of each state
};

inline ApiPlay playThroughApi(const std::string& dataFile, std::chrono::seconds limit) {
    TempDir dir;
    ScopedWorkingDir cwd{dir.path()};
    writeFile("zdk.cfg", "isofflinestreamon = 1\nisrealtime = 0\ndatafile = " + dataFile + "\n");
    ApiPlay play;
    play.connected = ZE_EngineConnect() == 0;
    if (!play.connected)
        return play;
    ZuvEngineEventHandle event = ZE_ZuvEngineEventCreate();
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!play.ended && std::chrono::steady_clock::now() < deadline) {
        if (ZE_EngineGetNextEvent(event) != 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        const int type = ZE_ZuvEngineEventGetType(event);
        ZuvState state{};
        int user = -1;
        if (type == ZE_STATE_UPDATED && ZE_ZuvEngineEventGetZuvState(event, &state) == 0 &&
            ZE_ZuvEngineEventGetUserId(event, &user) == 0) {
            play.states.push_back(state);
            play.users.push_back(user);
        }
        play.ended = type == ZE_USER_REMOVED;
    }
    ZE_ZuvEngineEventFree(event);
    play.disconnected = ZE_EngineDisconnect() == 0;
    return play;
}

} // namespace ZuvTest
