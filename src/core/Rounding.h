#pragma once
// The instrument's three ways from a float to an integer, one helper each, so that no plain cast
// decides it by accident: round (nearest, halves to even), floor (drawing coordinates) and
// truncate (toward zero). Conversions into a narrower integer saturate, or report a misfit.

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

inline double RoundHalfEven(double v) {
    double r = std::round(v);  // halves away from zero
    if (std::fabs(v - std::trunc(v)) == 0.5) r = 2.0 * std::round(v / 2.0);
    return r;
}

// True when an already integral value fits the integer type.
template <typename Int>
bool FitsIn(double integral) {
    return integral >= static_cast<double>(std::numeric_limits<Int>::min()) &&
           integral <= static_cast<double>(std::numeric_limits<Int>::max());
}

template <typename Int>
Int SaturateTo(double integral) {
    if (std::isnan(integral)) return 0;
    if (integral <= static_cast<double>(std::numeric_limits<Int>::min()))
        return std::numeric_limits<Int>::min();
    if (integral >= static_cast<double>(std::numeric_limits<Int>::max()))
        return std::numeric_limits<Int>::max();
    return static_cast<Int>(integral);
}

// Nearest integer, halves to even, saturated to the type.
template <typename Int>
Int RoundTo(double v) {
    return SaturateTo<Int>(RoundHalfEven(v));
}

// Nearest integer, halves to even; empty when the result does not fit the type (or is NaN).
template <typename Int>
std::optional<Int> TryRoundTo(double v) {
    double r = RoundHalfEven(v);
    if (std::isnan(r) || !FitsIn<Int>(r)) return std::nullopt;
    return static_cast<Int>(r);
}

inline int32_t FloorToInt(double v) {
    return SaturateTo<int32_t>(std::floor(v));
}
inline int32_t TruncateToInt(double v) {
    return SaturateTo<int32_t>(std::trunc(v));
}
