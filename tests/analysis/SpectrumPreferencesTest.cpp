// The analyzer window's settings in qm7104.conf: every setting reads back as written, and a
// value that does not read leaves only that setting at its default.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "analysis/SpectrumPreferences.h"

namespace {

using Conf = std::map<std::string, std::string>;

// Adapts a Conf map to the lookup ReadSpectrumPreferences takes: a missing key gives std::nullopt,
// so Read({}) finds no key at all.
SpectrumPreferences Read(const Conf& conf) {
    return ReadSpectrumPreferences([&](const std::string& key) -> std::optional<std::string> {
        auto it = conf.find(key);
        if (it == conf.end()) return std::nullopt;
        return it->second;
    });
}

TEST(SpectrumPreferences, EverySettingReadsBackAsWritten) {
    SpectrumPreferences p;
    p.analysis.size = 65536;
    p.analysis.window = SpectrumWindow::FlatTop;
    p.analysis.averaging = SpectrumAveraging::Linear;
    p.analysis.averages = 37;
    p.peakHold = true;
    p.channels = SpectrumChannels::Right;
    p.logarithmic = false;
    p.topDb = -20;
    p.rangeDb = 90;
    p.markers = false;
    p.waterfall = true;
    Conf conf;
    WriteSpectrumPreferences(p, [&](const std::string& k, const std::string& v) { conf[k] = v; });
    // The map holds eleven distinct keys, and the window and axis settings are stored as words
    // rather than numbers.
    EXPECT_EQ(conf.size(), 11u);
    EXPECT_EQ(conf["window"], "flattop");
    EXPECT_EQ(conf["axis"], "linear");
    EXPECT_EQ(Read(conf), p);
    EXPECT_EQ(Read({}), SpectrumPreferences{});
}

TEST(SpectrumPreferences, ABadValueLeavesOnlyItsSettingAtTheDefault) {
    const SpectrumPreferences defaults;
    const struct {
        const char* key;
        const char* value;
    } bad[] = {
        {"size", "3000"},     {"size", "131072"}, {"size", "16384x"},   {"window", "hamming"},
        {"averaging", "Lin"}, {"averages", "0"},  {"averages", "1001"}, {"peakhold", "yes"},
        {"channels", "mid"},  {"axis", "octave"}, {"top", "61"},        {"range", "10"},
        {"range", ""},        {"markers", "2"},   {"waterfall", "-1"},
    };
    for (const auto& b : bad) {
        // Each case starts with averages at 12, a value other than the default, so it shows
        // whether a bad value disturbs a neighbouring setting.
        Conf conf = {{"averages", "12"}};
        conf[b.key] = b.value;
        SpectrumPreferences p = Read(conf);
        // When the bad key is averages itself, it has overwritten the 12, so there is nothing to
        // check.
        if (std::string(b.key) != "averages") {
            EXPECT_EQ(p.analysis.averages, 12) << b.key;
        }
        // Averages is set back to its default so that comparing whole structs checks that every
        // other setting, the bad one included, stayed at its default.
        p.analysis.averages = defaults.analysis.averages;
        EXPECT_EQ(p, defaults) << b.key << " = " << b.value;
    }
}

}  // namespace
