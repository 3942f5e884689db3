#pragma once
// The display data file (*.odf): plain text, every line ended by CR LF, the count of values on the
// first line and then one 16-bit sample per line, in the order of the sample buffer.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/ScopeState.h"

// The counts a loaded file may carry: every display filter needs 240 bytes' worth, and the
// sample buffer holds indices up to 32800.
inline constexpr int32_t kMinDisplayFileCount = 240;
inline constexpr int32_t kMaxDisplayFileCount = kSampleArraySize - 1;

// The file's bytes for values[0 .. count - 1].
std::string FormatDisplayFile(const int16_t* values, int32_t count);

struct DisplayFileContents {
    std::vector<int16_t> values;  // as many as the count line says; empty on error
    std::string error;            // why the file was refused, for the user; empty when read
    bool ok() const { return error.empty(); }
};

// Reads a file's bytes. Numbers are separated by line ends, blanks, tabs or commas; values after
// the counted ones are ignored. A count outside kMinDisplayFileCount to kMaxDisplayFileCount, an
// item that is not a whole number from -32768 to 32767, or fewer values than counted is refused.
DisplayFileContents ParseDisplayFile(std::string_view bytes);
