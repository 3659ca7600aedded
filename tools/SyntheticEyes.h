#pragma once
// Synthetic recordings for the eye detections: looks to either side and
// blinks over the demo's background, at the generator's default amplitudes.

#include "tools/SyntheticRecording.h"

#include <cstdint>

namespace Zuvion::Synthetic {

// Every 10 s: a look left at 1 s, a blink at 4 s, a look right at 5.5 s and
// a blink at 8.5 s; each look lasts lookSeconds (at most 3 s) and ends by the
// eyes' return to centre, each blink 0.3 s. Only whole cycles are planned.
Plan eyeMovementPlan(double seconds = 60, uint64_t seed = 20240605, double lookSeconds = 2.0);

// The same background with blinks only, one every 2.5 s from 1 s on.
Plan blinkOnlyPlan(double seconds = 30, uint64_t seed = 20240606);

} // namespace Zuvion::Synthetic
