#include "tools/SyntheticEyes.h"

#include <stdexcept>

namespace Zuvion::Synthetic {

namespace {

constexpr double CYCLE_SECONDS = 10;
constexpr double BLINK_SECONDS = 0.3;
constexpr double LONGEST_LOOK = 3;

// The demo's rhythms and mains hum without its events.
Plan eyeBackground(double seconds, uint64_t seed) {
    Plan plan = demoPlan(seconds, seed);
    plan.events.clear();
    return plan;
}

} // namespace

Plan eyeMovementPlan(double seconds, uint64_t seed, double lookSeconds) {
    if (!(lookSeconds > 0 && lookSeconds <= LONGEST_LOOK))
        throw std::invalid_argument("a look lasts more than 0 and at most 3 seconds");
    Plan plan = eyeBackground(seconds, seed);
    for (double cycle = 0; cycle + CYCLE_SECONDS <= seconds; cycle += CYCLE_SECONDS) {
        plan.events.push_back({EventKind::LookLeft, cycle + 1.0, lookSeconds, 0, -1});
        plan.events.push_back({EventKind::Blink, cycle + 4.0, BLINK_SECONDS, 0, -1});
        plan.events.push_back({EventKind::LookRight, cycle + 5.5, lookSeconds, 0, -1});
        plan.events.push_back({EventKind::Blink, cycle + 8.5, BLINK_SECONDS, 0, -1});
    }
    return plan;
}

Plan blinkOnlyPlan(double seconds, uint64_t seed) {
    Plan plan = eyeBackground(seconds, seed);
    for (double t = 1.0; t + BLINK_SECONDS <= seconds; t += 2.5)
        plan.events.push_back({EventKind::Blink, t, BLINK_SECONDS, 0, -1});
    return plan;
}

} // namespace Zuvion::Synthetic
