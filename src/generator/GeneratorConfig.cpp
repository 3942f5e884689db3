/*
 * Reads and writes the generator's settings through the two callbacks, one key per setting and
 * channel plus the device. One table of double fields serves both directions, so a field added
 * there is read and written under the same key. Reading lays each value that parses over a channel
 * of defaults and keeps the result only if the whole channel passes the check.
 */
#include "generator/GeneratorConfig.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

// c counts from 0 and the key from 1, so channel 0's frequency is "generator.ch1.frequency".
std::string Key(size_t channel, const char* name) {
    return "generator.ch" + std::to_string(channel + 1) + "." + name;
}

std::optional<double> ParseDouble(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    double v = 0.0;
    const char* end = text->data() + text->size();
    // The whole text must be the number: "1000Hz" stops at 'H', so ptr falls short of end and the
    // value is refused, as are inf and nan.
    auto [ptr, ec] = std::from_chars(text->data(), end, v);
    if (ec != std::errc() || ptr != end || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::string FormatDouble(double v) {
    // The shortest form that reads back as the same number.
    char buf[64];
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, ptr) : "0";
}

struct DoubleField {
    const char* name;
    double ChannelSettings::*field;
};
// Member pointers let one loop in the reader and one in the writer cover all eight numeric
// settings.
constexpr DoubleField kDoubles[] = {
    {"frequency", &ChannelSettings::frequency},
    {"level", &ChannelSettings::level},
    {"offset", &ChannelSettings::offset},
    {"phase", &ChannelSettings::phase},
    {"duty", &ChannelSettings::duty},
    {"sweep_start", &ChannelSettings::sweepStart},
    {"sweep_stop", &ChannelSettings::sweepStop},
    {"sweep_time", &ChannelSettings::sweepTime},
};

}  // namespace

GeneratorConfig ReadGeneratorConfig(const ConfGet& get) {
    GeneratorConfig config;
    for (size_t c = 0; c < config.settings.channel.size(); ++c) {
        ChannelSettings ch;
        if (auto w = get(Key(c, "waveform")))
            if (auto parsed = WaveformFromName(*w)) ch.waveform = *parsed;
        for (const DoubleField& f : kDoubles)
            if (auto v = ParseDouble(get(Key(c, f.name)))) ch.*f.field = *v;
        for (auto [name, field] : {std::pair{"sweep_repeat", &ChannelSettings::sweepRepeat},
                                   std::pair{"on", &ChannelSettings::on}})
            if (auto v = get(Key(c, name))) {
                // Any other spelling, such as "yes", matches neither test and leaves the default.
                if (*v == "true" || *v == "1") ch.*field = true;
                if (*v == "false" || *v == "0") ch.*field = false;
            }
        // Rounded before the check, so the check sees the frequency that is kept.
        ch.frequency = RoundFrequency(ch.frequency);
        if (!CheckChannel(ch)) config.settings.channel[c] = ch;
    }
    if (auto d = get("generator.device")) config.device = *d;
    return config;
}

void WriteGeneratorConfig(const GeneratorConfig& config, const ConfSet& set) {
    for (size_t c = 0; c < config.settings.channel.size(); ++c) {
        const ChannelSettings& ch = config.settings.channel[c];
        set(Key(c, "waveform"), std::string(WaveformName(ch.waveform)));
        // Every key is written, defaults included, each double in its shortest exact form.
        for (const DoubleField& f : kDoubles) set(Key(c, f.name), FormatDouble(ch.*f.field));
        set(Key(c, "sweep_repeat"), ch.sweepRepeat ? "true" : "false");
        set(Key(c, "on"), ch.on ? "true" : "false");
    }
    set("generator.device", config.device);
}
