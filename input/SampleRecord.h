#pragma once
// One decoded headset packet, as the receivers hand it to the streams.

#include <cstdint>

namespace Zuvion {

inline constexpr int SAMPLE_VALUE_COUNT = 16;

struct SampleRecord {
    int32_t interpolated = 0;               // 1 for a record filled in for a lost packet
    int32_t counter = 0;                    // 0..127; 128 for a battery packet
    int32_t battery = 0;                    // 0..127
    int32_t value[SAMPLE_VALUE_COUNT] = {}; // 14-bit sample values in packet order
    int32_t gyroX = 0;                      // 12 bits
    int32_t gyroY = 0;                      // 12 bits
    int32_t lastByte = 0;                   // packet byte 31 as it arrived
};

static_assert(sizeof(SampleRecord) == 88, "a sample record is 22 32-bit integers");

} // namespace Zuvion
