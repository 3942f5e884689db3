#pragma once
// The spectrum analyzer window's settings as qm7104.conf keeps them ("spectrum.<key> = value"):
// one table of keys drives reading and writing. A value that does not read back (a damaged or
// hand-edited file) leaves that setting at its default.

#include <functional>
#include <optional>
#include <string>

#include "analysis/Spectrum.h"

enum class SpectrumChannels { Left, Right, Both };

struct SpectrumPreferences {
    SpectrumSettings analysis;  // size, window, averaging (the rate is the capture's)
    bool peakHold = false;
    SpectrumChannels channels = SpectrumChannels::Both;
    bool logarithmic = true;
    int topDb = 0;        // the dB axis' top
    int rangeDb = 140;    // and its span down from there
    bool markers = true;  // harmonic markers on the fundamental and its harmonics
    bool waterfall = false;

    static constexpr int kMinRangeDb = 20;
    static constexpr int kMaxRangeDb = 200;
    static constexpr int kMinTopDb = -100;
    static constexpr int kMaxTopDb = 60;
    static constexpr int kMaxAverages = 1000;

    bool operator==(const SpectrumPreferences&) const = default;
};

// keys without the window's prefix: "size", "window", "averaging", "averages", "peakhold",
// "channels", "axis", "top", "range", "markers", "waterfall".
SpectrumPreferences ReadSpectrumPreferences(
    const std::function<std::optional<std::string>(const std::string& key)>& get);
void WriteSpectrumPreferences(
    const SpectrumPreferences& p,
    const std::function<void(const std::string& key, const std::string& value)>& set);
