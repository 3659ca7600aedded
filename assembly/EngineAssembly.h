#pragma once
// Builds the local engine: reads "zdk.cfg", makes the profile manager,
// chooses and builds the input streams (preloading the profiles the
// configuration names), builds the detection chain for the hardware record
// and hands all of it to a new ZuvEngine, which is returned not yet
// started. Everything built has an owner at every step, so an exception
// that leaves the assembly frees all of it.
//
// Threads: runs on the API thread that connects, before the engine's
// threads exist.

#include "assembly/InputSelection.h"
#include "assembly/MarkerControlDetection.h"
#include "model/HardwareConfig.h"

#include <memory>
#include <string>

namespace Zuvion {

class ZuvEngine;

// A MarkerControlDetection (marker control on or off, its own copy of the
// table) around a CompositeDetection holding the detection of every factory
// that serves the hardware, in the factories' order.
std::unique_ptr<MarkerControlDetection> makeDetectionChain(const HardwareConfig& hardware,
                                                           const MarkerControlDetection::MarkerTable& markers,
                                                           bool markerControl);

// The engine for the configuration file (a missing file is no error: the
// hardware record's input is used) and the hardware record.
std::unique_ptr<ZuvEngine> assembleEngine(const std::string& configFile = ENGINE_CONFIG_FILE,
                                          const HardwareConfig& hardware = hardwareConfig());

} // namespace Zuvion
