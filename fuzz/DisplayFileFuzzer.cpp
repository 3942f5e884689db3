// The display data file reader on arbitrary bytes: it must never crash or hit undefined
// behaviour, a file it takes holds a count the sweep can use with exactly that many values, and
// what it read writes out as a file that reads back the same.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "storage/DisplayFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const DisplayFileContents read =
        ParseDisplayFile(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!read.ok()) {
        if (!read.values.empty()) std::abort();
        return 0;
    }
    const auto count = static_cast<int32_t>(read.values.size());
    if (count < kMinDisplayFileCount || count > kMaxDisplayFileCount) {
        std::fprintf(stderr, "a file of %d values was taken\n", count);
        std::abort();
    }
    const DisplayFileContents reread =
        ParseDisplayFile(FormatDisplayFile(read.values.data(), count));
    if (!reread.ok() || reread.values != read.values) {
        std::fprintf(stderr, "values written after reading do not read back the same\n");
        std::abort();
    }
    return 0;
}
