#include "core/NumberStyle.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Beyond this many decimals a figure is far below what any instrument resolves; the cap keeps
// the text short for a stray tiny value.
constexpr int kMaxDecimals = 20;

// The exponent of |v| once rounded to `digits` significant digits: 999.9996 at 6 digits is 3.
int RoundedExponent(double magnitude, int digits) {
    if (magnitude == 0) return 0;
    char probe[64];
    std::snprintf(probe, sizeof probe, "%.*e", digits - 1, magnitude);
    const char* e = std::strchr(probe, 'e');
    return e ? std::atoi(e + 1) : 0;
}

}  // namespace

std::string SignedFixedText(double v, int decimals) {
    if (!std::isfinite(v)) return kNoFigureText;
    decimals = std::clamp(decimals, 0, kMaxDecimals);
    char text[400];
    std::snprintf(text, sizeof text, "%.*f", decimals, std::fabs(v));
    const bool zero = std::strspn(text, "0.") == std::strlen(text);
    return (v < 0 && !zero ? "−" : "") + std::string(text);
}

std::string SignificantText(double v, int digits) {
    if (!std::isfinite(v)) return kNoFigureText;
    digits = std::max(digits, 1);
    return SignedFixedText(v, digits - 1 - RoundedExponent(std::fabs(v), digits));
}

// Six significant digits: the generator is set to the mHz below 1 kHz, and the spectrum's
// interpolated peak and the measurements' period count resolve about 0.01 Hz at a few kHz with
// the default sizes, so "999.950 Hz" and "1.00000 kHz" show all that is known and no more.
std::string FrequencyText(double hz) {
    if (!std::isfinite(hz)) return kNoFigureText;
    if (RoundedExponent(std::fabs(hz), kFrequencyDigits) >= 3)
        return SignificantText(hz / 1000, kFrequencyDigits) + " kHz";
    return SignificantText(hz, kFrequencyDigits) + " Hz";
}

std::string LevelText(double db, std::string_view unit) {
    if (!std::isfinite(db)) return kNoFigureText;
    return SignedFixedText(db, 2) + " " + std::string(unit);
}

std::string PrefixedText(double v, std::string_view unit) {
    if (!std::isfinite(v)) return kNoFigureText;
    static const struct {
        double factor;
        const char* prefix;
    } kPrefixes[] = {{1e3, "k"}, {1, ""}, {1e-3, "m"}, {1e-6, "µ"}, {1e-9, "n"}};
    const char* prefix = "";
    if (v != 0) {
        // Compared after rounding, so 999.996 µs shows as 1.0000 ms.
        char probe[32];
        std::snprintf(probe, sizeof probe, "%.*e", kPrefixedDigits - 1, std::fabs(v));
        const double rounded = std::strtod(probe, nullptr);
        for (const auto& p : kPrefixes)
            if (rounded >= p.factor || p.factor == 1e-9) {
                v /= p.factor;
                prefix = p.prefix;
                break;
            }
    }
    return SignificantText(v, kPrefixedDigits) + " " + prefix + std::string(unit);
}

std::string VoltsText(double volts) {
    return PrefixedText(volts, "V");
}

std::string PercentText(double percent) {
    if (!std::isfinite(percent)) return kNoFigureText;
    return SignificantText(percent, 4) + " %";
}

std::string DistortionText(double ratio) {
    if (!std::isfinite(ratio) || ratio < 0) return kNoFigureText;
    return PercentText(100 * ratio) + " (" + LevelText(20 * std::log10(ratio), "dB") + ")";
}
