/*
 * Parses program messages in two passes: SplitScpiUnits cuts a line into units at semicolons, and
 * ParseScpiUnit reads each unit into a ScpiUnit, returning 0 or the number of the first fault.
 * Both pass over quoted strings and definite-length blocks, sharing BlockSize, so that a semicolon
 * or comma inside their data is not taken as a separator. Nothing is kept between calls.
 */
#include "remote/ScpiParser.h"

#include <cctype>
#include <optional>

namespace {

bool IsBlank(char c) {
    // IEEE 488.2 white space: the control characters other than newline, and the space.
    const auto u = static_cast<unsigned char>(c);
    // The cast keeps bytes above 127 from counting as blank where char is signed.
    return u <= 32 && c != '\n';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// A definite-length block starting at s[i] == '#': how many bytes it takes (header and data),
// or nullopt when it is not complete within s. `isBlock` says whether it is one at all.
std::optional<size_t> BlockSize(std::string_view s, size_t i, bool& isBlock) {
    // Example: "#15hello" at i gives one length digit, length 5, and a size of 2 + 1 + 5 = 8. "#0"
    // and "#H" are not blocks; a length running past the end of s leaves the block incomplete.
    isBlock = i + 1 < s.size() && s[i + 1] >= '1' && s[i + 1] <= '9';
    if (!isBlock) return std::nullopt;
    const size_t digits = static_cast<size_t>(s[i + 1] - '0');
    if (i + 2 + digits > s.size()) return std::nullopt;
    size_t length = 0;
    for (size_t k = 0; k < digits; ++k) {
        const char c = s[i + 2 + k];
        if (!IsDigit(c)) return std::nullopt;
        length = length * 10 + static_cast<size_t>(c - '0');
    }
    if (length > s.size() - (i + 2 + digits)) return std::nullopt;
    return 2 + digits + length;
}

bool IsMnemonicStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

bool IsMnemonicChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

}  // namespace

// Reads the header, an optional "?", then the parameters. It appends to *out, so the caller passes
// an empty unit.
int ParseScpiUnit(std::string_view text, ScpiUnit* out) {
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && IsBlank(text[i])) ++i;
    if (i == n) return kSyntaxError;
    // The header.
    if (text[i] == '*') {
        out->common = true;
        size_t start = i++;
        while (i < n && IsMnemonicStart(text[i])) ++i;
        if (i == start + 1) return kSyntaxError;
        out->mnemonics.emplace_back(text.substr(start, i - start));
    } else {
        if (text[i] == ':') {
            out->absolute = true;
            ++i;
        }
        for (;;) {
            // A header ending in a colon, holding "::", or starting with a digit fails here; a
            // byte above 127 is reported as an invalid character rather than as a syntax error.
            if (i >= n || !IsMnemonicStart(text[i]))
                return static_cast<unsigned char>(i < n ? text[i] : 0) > 127 ? kInvalidCharacter
                                                                             : kSyntaxError;
            const size_t start = i;
            while (i < n && IsMnemonicChar(text[i])) ++i;
            if (i - start > 64) return kSyntaxError;  // no mnemonic is that long
            out->mnemonics.emplace_back(text.substr(start, i - start));
            if (i < n && text[i] == ':') {
                ++i;
                continue;
            }
            break;
        }
    }
    if (i < n && text[i] == '?') {
        out->query = true;
        ++i;
    }
    if (i == n) return 0;
    // Parameters need white space after the header, so "FREQ,5" fails here.
    if (!IsBlank(text[i]))
        return static_cast<unsigned char>(text[i]) > 127 ? kInvalidCharacter : kSyntaxError;
    while (i < n && IsBlank(text[i])) ++i;
    if (i == n) return 0;
    // The parameters, separated by commas.
    for (;;) {
        ScpiParam p;
        const char c = text[i];
        // A doubled quote stands for the quote itself: 'it''s' gives it's. A string left open to
        // the end of the unit is invalid string data.
        if (c == '"' || c == '\'') {
            p.kind = ScpiParam::Kind::String;
            ++i;
            bool closed = false;
            while (i < n) {
                if (text[i] == c) {
                    if (i + 1 < n && text[i + 1] == c) {
                        p.text += c;
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                p.text += text[i++];
            }
            if (!closed) return kInvalidStringData;
        } else if (c == '#' && i + 1 < n && IsDigit(text[i + 1])) {
            bool isBlock = false;
            const std::optional<size_t> size = BlockSize(text, i, isBlock);
            if (!size) return kInvalidBlockData;
            const size_t digits = static_cast<size_t>(text[i + 1] - '0');
            p.kind = ScpiParam::Kind::Block;
            p.text = std::string(text.substr(i + 2 + digits, *size - 2 - digits));
            i += *size;
        } else {
            // Plain data runs to a comma or a quote and is trimmed. Empty data, as in "1,,2", is a
            // syntax error, and a quote right after data fails below as a separator.
            size_t start = i;
            while (i < n && text[i] != ',' && text[i] != '"' && text[i] != '\'') ++i;
            p.text = std::string(Trim(text.substr(start, i - start)));
            if (p.text.empty()) return kSyntaxError;
            for (char ch : p.text)
                if (static_cast<unsigned char>(ch) > 127) return kInvalidCharacter;
        }
        out->params.push_back(std::move(p));
        while (i < n && IsBlank(text[i])) ++i;
        if (i == n) return 0;
        if (text[i] != ',') return kInvalidSeparator;
        ++i;
        while (i < n && IsBlank(text[i])) ++i;
        if (i == n) return kSyntaxError;  // a comma with nothing after it
    }
}

// Returns at least one unit: "" gives {""} and "A;B;" gives {"A", "B", ""}. A '#' that starts no
// complete block is passed over as an ordinary byte.
std::vector<std::string> SplitScpiUnits(std::string_view message) {
    std::vector<std::string> units;
    size_t start = 0;
    char quote = 0;
    for (size_t i = 0; i < message.size(); ++i) {
        const char c = message[i];
        if (quote) {
            if (c == quote) quote = 0;  // a doubled quote closes and reopens: the same
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '#') {
            bool isBlock = false;
            if (std::optional<size_t> n = BlockSize(message, i, isBlock)) i += *n - 1;
        } else if (c == ';') {
            units.emplace_back(message.substr(start, i - start));
            start = i + 1;
        }
    }
    units.emplace_back(message.substr(start));
    return units;
}

// Lets the caller skip blank units, which ParseScpiUnit would report as syntax errors.
bool IsBlankScpiUnit(std::string_view text) {
    return Trim(text).empty();
}
