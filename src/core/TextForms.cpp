#include "core/TextForms.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "core/Rounding.h"

namespace {

char g_screenSeparator = '.';

// %G's rules give the shape we want: at most `digits` significant digits, trailing zeros
// dropped, and the exponent form (two-digit signed exponent) only outside 1E-05 .. 1E+digits.
// Writes into buf (at least 64 bytes) and returns the length, so a cut text needs no heap.
std::size_t FormatSignificant(char* buf, double v, int digits) {
    if (v == 0.0 || std::isnan(v)) {  // also folds -0 into 0
        buf[0] = '0';
        return 1;
    }
    // to_chars, unlike printf, ignores the C locale: the file form must keep its point.
    auto result = std::to_chars(buf, buf + 64, v, std::chars_format::general, digits);
    for (char* c = buf; c != result.ptr; ++c)
        if (*c == 'e') *c = 'E';
    return static_cast<std::size_t>(result.ptr - buf);
}

std::string FormatSignificant(double v, int digits) {
    char buf[64];
    return std::string(buf, FormatSignificant(buf, v, digits));
}

std::string WithSeparator(std::string text) {
    if (g_screenSeparator != '.') {
        for (char& c : text)
            if (c == '.') c = g_screenSeparator;
    }
    return text;
}

}  // namespace

std::string GeneralText(double v) {
    return FormatSignificant(v, 15);
}
std::string GeneralText(float v) {
    return FormatSignificant(static_cast<double>(v), 7);
}
std::string GeneralText(int v) {
    return std::to_string(v);
}

std::string ScreenText(double v) {
    return WithSeparator(GeneralText(v));
}
std::string ScreenText(float v) {
    return WithSeparator(GeneralText(v));
}
std::string ScreenText(int v) {
    return GeneralText(v);
}
void SetScreenDecimalSeparator(char separator) {
    g_screenSeparator = separator;
}
char ScreenDecimalSeparator() {
    return g_screenSeparator;
}

std::string_view TrimBlanks(std::string_view text) {
    const char* blanks = " \t";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

std::string FirstChars(std::string_view text, std::size_t n) {
    return std::string(text.substr(0, n));
}

std::string GeneralTextCut(double v, std::size_t n) {
    char buf[64];
    return std::string(buf, std::min(n, FormatSignificant(buf, v, 15)));
}

std::string ScreenTextCut(double v, std::size_t n) {
    std::string text = GeneralTextCut(v, n);
    for (char& c : text)
        if (c == '.') c = g_screenSeparator;
    return text;
}

std::string PatternText(double v, int decimals) {
    if (std::isnan(v) || std::isinf(v)) return ".";
    double scale = std::pow(10.0, decimals);
    double scaled = std::floor(std::fabs(v) * scale + 0.5);  // halves away from zero
    // Split into whole and fractional digits without going through a lossy integer type.
    double whole = std::floor(scaled / scale);
    double frac = scaled - whole * scale;
    if (scaled >= 1e15) {
        // The scaled value has lost its last digits here; the fraction of v itself is exact.
        whole = std::floor(std::fabs(v));
        frac = std::floor((std::fabs(v) - whole) * scale + 0.5);
        if (frac >= scale) {
            whole += 1;
            frac = 0;
        }
    }
    std::string text;
    if (v < 0 && scaled != 0) text += '-';
    if (whole != 0) {
        char buf[400];
        std::snprintf(buf, sizeof buf, "%.0f", whole);
        text += buf;
    }
    text += '.';
    if (frac != 0) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%0*lld", decimals, static_cast<long long>(frac));
        std::string digits = buf;
        while (!digits.empty() && digits.back() == '0') digits.pop_back();
        text += digits;
    }
    return WithSeparator(text);
}

std::string TimeOfDayText(double days) {
    if (std::isnan(days) || std::isinf(days)) days = 0;
    double fraction = std::fabs(days - std::trunc(days));
    auto seconds = static_cast<int64_t>(RoundHalfEven(fraction * 86400.0)) % 86400;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", static_cast<int>(seconds / 3600),
                  static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
    return buf;
}

double LeadingNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    std::size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t digitsStart = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    std::size_t intDigits = i - digitsStart;
    std::size_t fracDigits = 0;
    if (i < text.size() && text[i] == '.') {
        std::size_t f = i + 1;
        while (f < text.size() && text[f] >= '0' && text[f] <= '9') ++f;
        fracDigits = f - (i + 1);
        i = f;
    }
    if (intDigits + fracDigits == 0) return 0.0;
    // An exponent counts only when digits follow it.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t e = i + 1;
        if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
        std::size_t expDigits = e;
        while (e < text.size() && text[e] >= '0' && text[e] <= '9') ++e;
        if (e > expDigits) i = e;
    }
    std::string number(text.substr(start, i - start));
    if (!number.empty() && number[0] == '+') number.erase(0, 1);
    double value = 0.0;
    auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    // Too small is 0; too large has no value a field could hold, so it reads as no number: 0.
    if (result.ec == std::errc::result_out_of_range) return 0.0;
    return value;
}

float LeadingSingle(std::string_view text) {
    const float value = static_cast<float>(LeadingNumber(text));
    return std::isfinite(value) ? value : 0.0f;
}
