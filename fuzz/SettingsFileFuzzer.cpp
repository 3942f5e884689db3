// The settings-file reader on arbitrary bytes: it must never crash, leak or hit undefined
// behaviour, and whatever it read must write out as a file that, read and written again, gives
// the same text. Singles are written with 7 significant digits, which cannot hold every 32-bit
// float: next to a power of ten ("1E+28" read back is 9.999999E+27) the first rewrite may move
// a value by one step in the last digit, so the check is that the second rewrite changes nothing.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "panel/SettingsFile.h"
#include "panel/Startup.h"

namespace {

// The record holds the sample arrays and is large; three are made once and reused. Which old
// values a damaged line leaves does not matter for the round trip below.
ScopeState& Record(int which) {
    static const auto records = [] {
        auto r = std::make_unique<ScopeState[]>(3);
        for (int i = 0; i < 3; ++i) SetStartupDefaults(r[i]);
        return r;
    }();
    return records[which];
}

std::string Rewrite(const std::string& text, ScopeState& into) {
    ParseSettings(text, into);
    return FormatSettings(into);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string first =
        Rewrite(std::string(reinterpret_cast<const char*>(data), size), Record(0));
    const std::string written = Rewrite(first, Record(1));
    if (Rewrite(written, Record(2)) != written) {
        std::fprintf(stderr, "settings written after reading do not read back the same:\n%s\n",
                     written.c_str());
        std::abort();
    }
    return 0;
}
