#pragma once
// Lets tests and benchmarks choose what ZE_EngineConnect builds, so that the
// API runs against an engine with a scripted input and a detection of their
// own instead of the assembly from "zdk.cfg". Not for the program.

#include <functional>
#include <memory>

namespace Zuvion {

class ZuvEngine;

// Returns a new, not yet started engine; what it throws is the connect's
// failure. An empty factory restores the assembly. Call it only while no
// API call runs.
using LocalEngineFactory = std::function<std::unique_ptr<ZuvEngine>()>;
void setLocalEngineFactory(LocalEngineFactory factory);

} // namespace Zuvion
