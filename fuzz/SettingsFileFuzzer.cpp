// The settings-file reader on arbitrary bytes: it must never crash, leak or hit undefined
// behaviour, and whatever it read must write out as a file that reads back to the same values.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "panel/SettingsFile.h"
#include "panel/Startup.h"

namespace {

// The record holds the sample arrays and is large; two are made once and reused. Which old
// values a damaged line leaves does not matter for the round trip below.
ScopeState& Record(int which) {
    static const auto records = [] {
        auto r = std::make_unique<ScopeState[]>(2);
        SetStartupDefaults(r[0]);
        SetStartupDefaults(r[1]);
        return r;
    }();
    return records[which];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ScopeState& read = Record(0);
    ParseSettings(std::string(reinterpret_cast<const char*>(data), size), read);

    const std::string written = FormatSettings(read);
    ScopeState& reread = Record(1);
    ParseSettings(written, reread);
    if (FormatSettings(reread) != written) {
        std::fprintf(stderr, "settings written after reading do not read back the same:\n%s\n",
                     written.c_str());
        std::abort();
    }
    return 0;
}
