/*
 * Writes and reads the display file's text. FormatDisplayFile writes the count and then each
 * value, each on its own CR LF line. ParseDisplayFile walks the bytes with Tokens and checks the
 * first item against the allowed count range. It then reads exactly that many values, and stops at
 * the first bad item with a reason meant for the user.
 */
#include "storage/DisplayFile.h"

#include <charconv>
#include <cstddef>

namespace {

bool IsSeparator(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',';
}

// Steps through the numbers of a file, counting lines for the messages.
class Tokens {
  public:
    explicit Tokens(std::string_view bytes) : bytes_(bytes) {}

    // The next item, or false at the end of the file; `line` is where it stands.
    bool Next(std::string_view& item, int& line) {
        // Separators are skipped before the item, so `line_` counts every newline in front of it.
        // `line` is set only when an item is returned, so at the end of the file it keeps the
        // previous item's line.
        while (pos_ < bytes_.size() && IsSeparator(bytes_[pos_])) {
            if (bytes_[pos_] == '\n') ++line_;
            ++pos_;
        }
        if (pos_ >= bytes_.size()) return false;
        const std::size_t start = pos_;
        while (pos_ < bytes_.size() && !IsSeparator(bytes_[pos_])) ++pos_;
        item = bytes_.substr(start, pos_ - start);
        line = line_;
        return true;
    }

  private:
    std::string_view bytes_;
    std::size_t pos_ = 0;
    int line_ = 1;
};

// A whole decimal number: an optional minus sign and digits, nothing else.
bool ParseWhole(std::string_view item, long long& value) {
    // A long long has at most 19 digits plus a sign, so anything longer than 20 characters is
    // rejected before from_chars. from_chars also fails on out-of-range text and on a leading '+'.
    // `end == last` rejects trailing text such as "12a" or "1.5".
    if (item.empty() || item.size() > 20) return false;
    const char* first = item.data();
    const char* last = item.data() + item.size();
    auto [end, ec] = std::from_chars(first, last, value);
    return ec == std::errc() && end == last;
}

// An item as the message shows it: short, and without bytes that are no text.
std::string Shown(std::string_view item) {
    std::string out;
    // Control bytes and bytes from 0x7F up show as '?'. A 30-byte item shows its first 20 bytes
    // followed by "...".
    for (char c : item.substr(0, 20)) out += (c >= 0x20 && c < 0x7F) ? c : '?';
    if (item.size() > 20) out += "...";
    return out;
}

DisplayFileContents Refused(std::string why) {
    return DisplayFileContents{{}, std::move(why)};
}

}  // namespace

std::string FormatDisplayFile(const int16_t* values, int32_t count) {
    std::string out;
    out.reserve(static_cast<std::size_t>(count) * 8 + 8);
    out += std::to_string(count);
    out += "\r\n";
    for (int32_t i = 0; i < count; ++i) {
        out += std::to_string(values[i]);
        out += "\r\n";
    }
    return out;
}

DisplayFileContents ParseDisplayFile(std::string_view bytes) {
    Tokens tokens(bytes);
    std::string_view item;
    int line = 0;
    if (!tokens.Next(item, line)) return Refused("the file is empty");
    long long count = 0;
    if (!ParseWhole(item, count))
        return Refused("line " + std::to_string(line) + " holds \"" + Shown(item) +
                       "\", which is not a count of values");
    if (count < kMinDisplayFileCount || count > kMaxDisplayFileCount)
        return Refused("its count of " + std::to_string(count) + " values is outside " +
                       std::to_string(kMinDisplayFileCount) + " to " +
                       std::to_string(kMaxDisplayFileCount));

    DisplayFileContents contents;
    // The count has passed the range check here, so the reservation is bounded by
    // kMaxDisplayFileCount.
    contents.values.reserve(static_cast<std::size_t>(count));
    for (long long i = 0; i < count; ++i) {
        if (!tokens.Next(item, line))
            return Refused("the file ends after " + std::to_string(i) + " of its " +
                           std::to_string(count) + " values");
        long long value = 0;
        if (!ParseWhole(item, value) || value < -32768 || value > 32767)
            return Refused("line " + std::to_string(line) + " holds \"" + Shown(item) +
                           "\", which is not a whole number from -32768 to 32767");
        contents.values.push_back(static_cast<int16_t>(value));
    }
    return contents;
}
