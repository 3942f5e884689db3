// The qm7104.conf reader on arbitrary bytes: it must never crash or hit undefined behaviour, the
// typed getters must hold to their ranges, and what it wrote must read back to the same file.
// A window place and volts per channel read from the values are checked on the way.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/ConfStore.h"
#include "core/VoltsCalibration.h"
#include "panel/WindowCatalog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ConfStore conf;
    conf.Parse(std::string(reinterpret_cast<const char*>(data), size));
    for (const char* key : {"input", "a", "spectrum.size", "remote.enabled"}) {
        const int64_t n = conf.GetInt(key, 7, -5, 5);
        const double x = conf.GetDouble(key, 0.5, -1.0, 1.0);
        if (!(n == 7 || (n >= -5 && n <= 5)) || !(x >= -1.0 && x <= 1.0)) std::abort();
        (void)conf.GetBool(key, false);
    }
    // A window's kept place, read from any value: a place it accepts writes back as itself.
    for (const char* key : {"a", "spectrum.geometry"})
        if (const auto g = ParseWindowGeometry(conf.GetString(key, "")))
            if (g->width <= 0 || g->height <= 0 ||
                ParseWindowGeometry(FormatWindowGeometry(*g)) != g)
                std::abort();
    // Volts per channel: every figure read lies in range, and the record writes back as itself.
    const VoltsCalibration volts = ReadVoltsCalibration(conf);
    for (const auto* side : {&volts.input, &volts.output})
        for (const auto& v : *side)
            if (v && CalibrationVoltsError(*v)) std::abort();
    {
        ConfStore copy = conf;
        WriteVoltsCalibration(volts, copy);
        if (!(ReadVoltsCalibration(copy) == volts)) std::abort();
    }
    conf.SetString("input", "alsa:USB,0");
    const std::string written = conf.Format();
    ConfStore reread;
    reread.Parse(written);
    if (reread.Format() != written || reread.GetString("input", "") != "alsa:USB,0") {
        std::fprintf(stderr, "conf written after reading does not read back the same\n");
        std::abort();
    }
    return 0;
}
