#pragma once
// Shared by the suite benchmarks: one step of a stream of Facior outputs that
// drift as the detections' do, each expression coming and going now and then
// so that conditions hold for stretches.

#include "model/state/ZuvState.h"

#include <random>

namespace ZuvBench {

inline void driftFacior(ZuvState& current, std::mt19937& rng) {
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const int upper[] = {0, 32, 64};
    const int lower[] = {0, 128, 256, 512, 1024, 2048};
    const float change = unit(rng);
    if (change < 0.05f)
        ZS_FaciorSetBothEyelids(&current, unit(rng) < 0.5f ? 1.0f : 0.0f);
    else if (change < 0.08f)
        ZS_FaciorSetLeftWink(&current);
    else if (change < 0.11f)
        ZS_FaciorSetRightWink(&current);
    if (unit(rng) < 0.05f)
        current.eyeLocX = static_cast<float>(static_cast<int>(unit(rng) * 3.0f) - 1);
    if (unit(rng) < 0.1f) {
        current.upperFaceType = upper[rng() % 3];
        current.upperFacePower = unit(rng);
    }
    if (unit(rng) < 0.1f) {
        ZS_FaciorSetLowerFaceAction(&current, lower[rng() % 6]);
        ZS_FaciorSetLowerFaceActionPower(&current, unit(rng));
    }
}

} // namespace ZuvBench
