#pragma once
// What a bridge under test needs around it: a data folder of its own and a
// server for remote clients on a free loopback port.

#include "controlpanel/bridge/ZuvEngineWidget.h"
#include "platform/ScriptedAppPaths.h"
#include "support/TempDir.h"

namespace ZuvTest {

inline Zuvion::ScriptedAppPaths dataFolder(const TempDir& dir) {
    Zuvion::ScriptedAppPaths paths;
    paths.common = dir.path().string();
    return paths;
}

inline Zuvion::RemoteServerEndpoint freeLoopbackPort() {
    Zuvion::RemoteServerEndpoint endpoint;
    endpoint.port = 0;
    return endpoint;
}

} // namespace ZuvTest
