/*
 * Turns one full-scale sample into a dithered, rounded and saturated 16-bit value.
 */
#include "core/Dither.h"

#include <cmath>

int16_t Tpdf16::Convert(double fullScale) {
    const double dither = noise_.Uniform() - noise_.Uniform();
    const double v = std::floor(fullScale * 32768.0 + dither + 0.5);
    if (v >= 32767.0) return 32767;
    if (v <= -32768.0) return -32768;
    return static_cast<int16_t>(v);
}
