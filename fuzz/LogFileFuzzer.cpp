// The .log reader on arbitrary bytes: it must never crash, leak or hit undefined behaviour, and
// a file it accepts must store into the record and write out as a file that reads back to the
// same log.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "logger/LogFiles.h"

namespace {

ScopeState& Record(int which) {
    static const auto records = std::make_unique<ScopeState[]>(2);
    return records[which];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const LogFileParse parse = ParseLogFile(std::string(reinterpret_cast<const char*>(data), size));
    if (!parse.error.empty()) return 0;
    ScopeState& read = Record(0);
    StoreLogContents(parse.contents, read);
    const std::string written = FormatLogFile(read);

    const LogFileParse again = ParseLogFile(written);
    if (!again.error.empty()) {
        std::fprintf(stderr, "a written log does not read back: %s\n", again.error.c_str());
        std::abort();
    }
    ScopeState& reread = Record(1);
    StoreLogContents(again.contents, reread);
    if (FormatLogFile(reread) != written) {
        std::fprintf(stderr, "a written log reads back differently:\n%s\n", written.c_str());
        std::abort();
    }
    return 0;
}
