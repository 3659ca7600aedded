#pragma once
// Seeded recordings of eye and face activity for the blink/wink detection
// and its model: eyelid events (blinks and winks of varied size and length)
// and the activity that must not pass for them (looks, facial expressions,
// muscle bursts), over one of two backgrounds. Events never overlap; a gap
// of at least 1.2 s separates them. Also fixed schedules of looks and
// blinks over the demo's background for the horizontal-eye detection, and a
// Facior session for the engine's Facior detections together.

#include "tools/SyntheticRecording.h"

#include <cstdint>

namespace Zuvion::Synthetic {

enum class EyeBackground {
    Facial,  // facialBackgroundPlan: a few microvolts of rhythm, an offset at AF4
    Resting, // the demo's rhythms: slow waves, alpha at the back, mains hum
};

// Blinks and/or winks (left and right in turn with the blinks) every 1.2 to
// 2.2 s from 1.5 s on: blinks of 110 to 200 uV lasting 0.22 to 0.42 s, winks
// of 110 to 190 uV lasting 0.3 to 0.5 s.
Plan eyelidPlan(double seconds, uint64_t seed, EyeBackground background, bool blinks = true,
                bool winks = true);

// Looks to either side (50 to 110 uV, 0.5 to 1.5 s), every facial expression
// (0.7 to 1.3 times its default amplitude, 1 to 2.5 s) and muscle bursts
// (28 to 52 uV, 0.5 to 1.5 s), every 1.2 to 2.2 s from 1.5 s on.
Plan eyeDistractorPlan(double seconds, uint64_t seed, EyeBackground background);

// The background alone.
Plan eyeBackgroundPlan(double seconds, uint64_t seed, EyeBackground background);

// Every 10 s: a look left at 1 s, a blink at 4 s, a look right at 5.5 s and
// a blink at 8.5 s; each look lasts lookSeconds (at most 3 s) and ends by the
// eyes' return to centre, each blink 0.3 s. Only whole cycles are planned.
Plan eyeMovementPlan(double seconds = 60, uint64_t seed = 20240605, double lookSeconds = 2.0);

// The same background with blinks only, one every 2.5 s from 1 s on.
Plan blinkOnlyPlan(double seconds = 30, uint64_t seed = 20240606);

// A Facior session of 90 s over the facial background, for the detections
// of the engine's chain together:
//   1 - 12 s    the background alone (a neutral training stretch),
//   13 - 24 s   a held smile (a smile training stretch),
//   27 - 30 s   a smile,
//   33 - 71 s   three blinks 2.5 s apart, left and right winks in turn (two
//               of each), a look left and a look right (1.2 s each), and a
//               smile, a clench and an eyebrow raise (3 s each, 2 s apart),
//   72.9 - 90 s the background alone (a clean stretch).
// Every event has the generator's default amplitude.
struct FaciorSession {
    Plan plan;
    double neutralStart = 0, smileStart = 0; // training stretches of TRAINING_STRETCH seconds
    double cleanStart = 0;                   // nothing happens from here to the end
    static constexpr double TRAINING_STRETCH = 11.0;
};
FaciorSession faciorSessionPlan(uint64_t seed = 20240630);

} // namespace Zuvion::Synthetic
