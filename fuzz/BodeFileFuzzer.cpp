// The sweep-file reader on arbitrary bytes: it must never crash, leak or hit undefined behaviour,
// and whatever it read must write out as a file that reads back to the same text.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "analysis/BodeFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kBodeFileMaxBytes) return 0;
    std::string error;
    const auto read =
        ReadBodeSweepFile(std::string_view(reinterpret_cast<const char*>(data), size), error);
    if (!read) {
        if (error.empty()) std::abort();
        return 0;
    }
    const std::string written = WriteBodeSweepFile(*read);
    const auto reread = ReadBodeSweepFile(written, error);
    if (!reread || WriteBodeSweepFile(*reread) != written) {
        std::fprintf(stderr, "a sweep written after reading does not read back the same:\n%s\n",
                     written.c_str());
        std::abort();
    }
    BodeCsv(read->points, true);
    return 0;
}
