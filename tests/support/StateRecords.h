#pragma once
// State records for tests of what shows states: an empty record with a time
// and a wireless signal class.

#include "model/state/ZuvState.h"

namespace ZuvTest {

// The stored signal strength that reads back as the class (good above 0.79).
inline float signalStrengthOf(ZE_SignalStrength_t signal) {
    return signal == ZE_SIGNAL_GOOD ? 1.0f : signal == ZE_SIGNAL_WEAK ? 0.5f : 0.0f;
}

inline ZuvState stateWith(float time, ZE_SignalStrength_t signal) {
    ZuvState state;
    ZS_Init(&state);
    state.timeFromStart = time;
    state.wirelessSignalStrength = signalStrengthOf(signal);
    return state;
}

} // namespace ZuvTest
