#include "foundation/MillisecondClock.h"

#include <chrono>

namespace Zuvion {

int64_t SteadyMillisecondClock::nowMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

MillisecondClock& processClock() {
    static SteadyMillisecondClock clock;
    return clock;
}

} // namespace Zuvion
