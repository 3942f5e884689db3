/*
 * Turns the spectrum window's stored text settings into a SpectrumPreferences and back, through
 * get and set callbacks whose keys carry no prefix. Reading starts from the struct's defaults and
 * overwrites a field only when its key is present and its text parses and passes its range check;
 * anything else keeps the default. Writing emits the same key names and spellings (AveragingName,
 * ChannelsName, "log"/"linear", "1"/"0") that reading matches.
 */
#include "analysis/SpectrumPreferences.h"

#include <charconv>

namespace {

// The whole text must be a base-10 number: from_chars stops at the first character it cannot read,
// so "12x", " 12" or an empty string fail the ptr != end test, as does a value outside low ..
// high.
std::optional<long> Integer(const std::optional<std::string>& text, long low, long high) {
    if (!text) return std::nullopt;
    long v = 0;
    const char* end = text->data() + text->size();
    auto [ptr, ec] = std::from_chars(text->data(), end, v);
    if (ec != std::errc() || ptr != end || v < low || v > high) return std::nullopt;
    return v;
}

// Only the exact strings "1" and "0" count; a missing key or "true" gives nullopt.
std::optional<bool> Flag(const std::optional<std::string>& text) {
    if (text == "1") return true;
    if (text == "0") return false;
    return std::nullopt;
}

const char* AveragingName(SpectrumAveraging a) {
    switch (a) {
        case SpectrumAveraging::Off:
            return "off";
        case SpectrumAveraging::Exponential:
            return "exponential";
        case SpectrumAveraging::Linear:
            return "linear";
    }
    // Reached only for a value outside the listed enumerators.
    return "off";
}

const char* ChannelsName(SpectrumChannels c) {
    switch (c) {
        case SpectrumChannels::Left:
            return "left";
        case SpectrumChannels::Right:
            return "right";
        case SpectrumChannels::Both:
            return "both";
    }
    return "both";
}

}  // namespace

SpectrumPreferences ReadSpectrumPreferences(
    const std::function<std::optional<std::string>(const std::string& key)>& get) {
    SpectrumPreferences p;
    // The size must both lie between the settings' minimum and maximum and pass ValidSpectrumSize.
    if (auto v = Integer(get("size"), SpectrumSettings::kMinSize, SpectrumSettings::kMaxSize);
        v && ValidSpectrumSize(static_cast<size_t>(*v)))
        p.analysis.size = static_cast<size_t>(*v);
    if (auto text = get("window"))
        if (auto w = ParseWindowName(*text)) p.analysis.window = *w;
    if (auto text = get("averaging")) {
        // Matching is exact and case-sensitive; unknown text leaves the default.
        for (auto a :
             {SpectrumAveraging::Off, SpectrumAveraging::Exponential, SpectrumAveraging::Linear})
            if (*text == AveragingName(a)) p.analysis.averaging = a;
    }
    // "0" is rejected, so at least one average is kept.
    if (auto v = Integer(get("averages"), 1, SpectrumPreferences::kMaxAverages))
        p.analysis.averages = static_cast<int>(*v);
    if (auto v = Flag(get("peakhold"))) p.peakHold = *v;
    if (auto text = get("channels")) {
        for (auto c : {SpectrumChannels::Left, SpectrumChannels::Right, SpectrumChannels::Both})
            if (*text == ChannelsName(c)) p.channels = c;
    }
    if (auto text = get("axis")) {
        if (*text == "log") p.logarithmic = true;
        if (*text == "linear") p.logarithmic = false;
    }
    if (auto v =
            Integer(get("top"), SpectrumPreferences::kMinTopDb, SpectrumPreferences::kMaxTopDb))
        p.topDb = static_cast<int>(*v);
    if (auto v = Integer(get("range"), SpectrumPreferences::kMinRangeDb,
                         SpectrumPreferences::kMaxRangeDb))
        p.rangeDb = static_cast<int>(*v);
    if (auto v = Flag(get("markers"))) p.markers = *v;
    if (auto v = Flag(get("waterfall"))) p.waterfall = *v;
    return p;
}

void WriteSpectrumPreferences(
    const SpectrumPreferences& p,
    const std::function<void(const std::string& key, const std::string& value)>& set) {
    set("size", std::to_string(p.analysis.size));
    set("window", std::string(WindowName(p.analysis.window)));
    set("averaging", AveragingName(p.analysis.averaging));
    set("averages", std::to_string(p.analysis.averages));
    set("peakhold", p.peakHold ? "1" : "0");
    set("channels", ChannelsName(p.channels));
    set("axis", p.logarithmic ? "log" : "linear");
    set("top", std::to_string(p.topDb));
    set("range", std::to_string(p.rangeDb));
    set("markers", p.markers ? "1" : "0");
    set("waterfall", p.waterfall ? "1" : "0");
}
