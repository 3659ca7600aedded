#pragma once
// Conversion of a floating-point value that came from outside (an API
// argument, a wire field, a setting) to an integer type. A plain cast is
// undefined for NaN and for values out of range; this one truncates toward
// zero, clamps to the target's range and maps NaN to 0.

#include <cmath>
#include <limits>
#include <type_traits>

namespace Zuvion {

template <typename Int, typename Real> Int saturatingCast(Real value) {
    static_assert(std::is_integral<Int>::value, "saturatingCast converts to integer types");
    static_assert(std::is_floating_point<Real>::value, "saturatingCast converts floating-point values");
    if (std::isnan(value))
        return 0;
    // The limits are compared in the source type: the maximum of a wide type
    // may round up when converted, so the upper test is >= on that value.
    constexpr Real lowest = static_cast<Real>(std::numeric_limits<Int>::min());
    constexpr Real highest = static_cast<Real>(std::numeric_limits<Int>::max());
    if (value <= lowest)
        return std::numeric_limits<Int>::min();
    if (value >= highest)
        return std::numeric_limits<Int>::max();
    return static_cast<Int>(value);
}

// The sum of two ints, clamped to the int range: deltas from outside (a
// remote engine's gyroscope) are added up without overflow.
inline int saturatingAdd(int sum, int delta) {
    const long long wide = static_cast<long long>(sum) + delta;
    if (wide > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (wide < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(wide);
}

// A double narrowed to float. A plain cast is undefined beyond the float
// range; here such values become the infinity of their sign, as IEEE
// rounding gives, and NaN stays NaN.
inline float narrowToFloat(double value) {
    if (value > std::numeric_limits<float>::max())
        return std::numeric_limits<float>::infinity();
    if (value < -std::numeric_limits<float>::max())
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

} // namespace Zuvion
