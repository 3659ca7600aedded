#pragma once
// State-record writes that the contact-quality detections share.

#include "model/state/ZuvState.h"

namespace Zuvion {

// Marks the eyelid, eye-movement, upper-face, lower-face and frustration
// detections as active. The meditation flag is left to the meditation
// detection, so that it keeps that detection's last decision between its
// segments instead of reading active again on the next block.
inline void markSuiteDetectionsActive(ZuvState& state) {
    state.isEyeLidActive = 1;
    state.isEyeMovementActive = 1;
    state.isUpperFaceActive = 1;
    state.isLowerFaceActive = 1;
    state.isFrustrationActive = 1;
}

// The 16 per-channel signal flags that follow the Mentrix isActive word.
inline void clearChannelSignalFlags(ZuvState& state) {
    for (int32_t& flag : state.channelSignalFlags)
        flag = 0;
}

} // namespace Zuvion
