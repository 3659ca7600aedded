#pragma once
// Takes an engine's output events as the control panel's event pump does,
// for tests and benchmarks that run a whole engine.

#include "model/ZuvEngineEvent.h"
#include "engine/session/ZuvEngineInterface.h"

#include <chrono>
#include <thread>
#include <vector>

namespace ZuvTest {

// Every output event, oldest first, up to and including the first of the
// type; fewer when the time runs out first.
inline std::vector<Zuvion::ZuvEngineEvent> outputUntil(Zuvion::ZuvEngineInterface& engine, int type,
                                                       std::chrono::milliseconds limit) {
    std::vector<Zuvion::ZuvEngineEvent> events;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        Zuvion::ZuvEngineEvent event;
        if (!engine.popOutputEvent(event)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        events.push_back(event);
        if (event.getType() == type)
            break;
    }
    return events;
}

} // namespace ZuvTest
