#pragma once
// The optimization setting that travels with requests and replies: whether
// optimization is on and, per suite, which detections are vital (one bit each).

#include <cstdint>

namespace Zuvion {

struct OptimizationParam_s {
    bool enabled = false;
    uint32_t faciorVitalBits = 0xffffffffu;
    uint32_t moodraVitalBits = 0xffffffffu;
    uint32_t mentrixVitalBits = 0xffffffffu;
};

inline bool operator==(const OptimizationParam_s& a, const OptimizationParam_s& b) {
    return a.enabled == b.enabled && a.faciorVitalBits == b.faciorVitalBits &&
           a.moodraVitalBits == b.moodraVitalBits && a.mentrixVitalBits == b.mentrixVitalBits;
}
inline bool operator!=(const OptimizationParam_s& a, const OptimizationParam_s& b) {
    return !(a == b);
}

} // namespace Zuvion
