/*
 * Parses a settings file into lines that each keep their text and, when the line reads as a
 * setting, its key. The getters all go through Find, which searches from the end, and the setters
 * rewrite a key's last line or append a new one. Comments, blank lines and damaged lines pass
 * through Format unchanged, because their key stays empty and neither Find nor the setters ever
 * match an empty key.
 */
#include "core/ConfStore.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

#include "core/Names.h"
#include "core/TextForms.h"

namespace {

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        // For example, after E0 the next byte must be A0..BF, so nothing below U+0800 takes three
        // bytes; after ED it stops at 9F, which keeps out U+D800..DFFF.
        unsigned lowest = 0x80, highest = 0xBF;  // the bounds of the second byte
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            if (c == 0xE0) lowest = 0xA0;
            if (c == 0xED) highest = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            if (c == 0xF0) lowest = 0x90;
            if (c == 0xF4) highest = 0x8F;
        } else {
            // Bytes C0 and C1 (overlong two-byte leads), F5..FF and stray continuation bytes
            // 80..BF all end up here.
            return false;
        }
        // A sequence cut short by the end of the text fails, since its last byte must still lie
        // within the text.
        if (i + extra >= text.size()) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto b = static_cast<unsigned char>(text[i + k]);
            if (k == 1 ? (b < lowest || b > highest) : (b < 0x80 || b > 0xBF)) return false;
        }
        i += extra + 1;
    }
    return true;
}

}  // namespace

bool ConfStore::IsValidKey(std::string_view key) {
    // An empty key is refused, so the empty key of a verbatim line can never be set, read or
    // removed.
    if (key.empty()) return false;
    return std::all_of(key.begin(), key.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '.' || c == '_' || c == '-';
    });
}

void ConfStore::Parse(std::string_view bytes) {
    lines_.clear();
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    // Only a mark at the very start is dropped on reading, so the writer must not leave another.
    while (bytes.substr(0, kBom.size()) == kBom) bytes.remove_prefix(kBom.size());
    while (!bytes.empty()) {
        std::size_t end = bytes.find('\n');
        std::string_view text = bytes.substr(0, end);
        // A last line without '\n' is still read, and a file ending in '\n' yields no empty line
        // after it, so Format gives back the same number of lines.
        bytes = (end == std::string_view::npos) ? std::string_view() : bytes.substr(end + 1);
        while (!text.empty() && text.back() == '\r') text.remove_suffix(1);

        Line line{{}, std::string(text)};
        std::string_view trimmed = TrimBlanks(text);
        std::size_t equals = trimmed.find('=');
        const bool comment = !trimmed.empty() && (trimmed.front() == '#' || trimmed.front() == ';');
        // A comment or a non-UTF-8 line keeps its empty key, so an '=' inside a comment never
        // makes it a setting.
        if (!comment && equals != std::string_view::npos && IsUtf8(text)) {
            std::string_view key = TrimBlanks(trimmed.substr(0, equals));
            // A key containing a blank or any other character outside IsValidKey's set leaves the
            // line verbatim; for example "my key = 1" sets nothing.
            if (IsValidKey(key)) line.key = std::string(key);
        }
        lines_.push_back(std::move(line));
    }
}

std::string ConfStore::Format() const {
    std::string bytes;
    for (const Line& line : lines_) {
        bytes += line.text;
        bytes += '\n';
    }
    return bytes;
}

const ConfStore::Line* ConfStore::Find(std::string_view key) const {
    // Searching from the end makes the last of several lines with the same key the one that
    // counts.
    for (auto it = lines_.rbegin(); it != lines_.rend(); ++it)
        if (!it->key.empty() && it->key == key) return &*it;
    return nullptr;
}

std::optional<std::string> ConfStore::Get(std::string_view key) const {
    const Line* line = Find(key);
    if (!line) return std::nullopt;
    std::string_view text = line->text;
    // Only lines containing '=' ever get a key, so find cannot return npos here; "  size =  4096 "
    // gives "4096".
    return std::string(TrimBlanks(text.substr(text.find('=') + 1)));
}

std::string ConfStore::GetString(std::string_view key, std::string_view fallback) const {
    std::optional<std::string> value = Get(key);
    return value ? *value : std::string(fallback);
}

int64_t ConfStore::GetInt(std::string_view key, int64_t fallback, int64_t min, int64_t max) const {
    std::optional<std::string> value = Get(key);
    if (!value || value->empty()) return fallback;
    std::string_view t = *value;
    if (t.front() == '+') t.remove_prefix(1);  // from_chars takes no plus sign
    int64_t n = 0;
    auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
    // ptr must reach the end, so "12abc" or "1 2" falls back, and so does a number too large for
    // int64_t.
    if (ec != std::errc() || ptr != t.data() + t.size() || n < min || n > max) return fallback;
    return n;
}

double ConfStore::GetDouble(std::string_view key, double fallback, double min, double max) const {
    std::optional<std::string> value = Get(key);
    if (!value || value->empty()) return fallback;
    std::string_view t = *value;
    if (t.front() == '+') t.remove_prefix(1);
    double x = 0.0;
    auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), x);
    // from_chars also reads "inf" and "nan", which the isfinite check turns away; "1e3" reads as
    // 1000.
    if (ec != std::errc() || ptr != t.data() + t.size() || !std::isfinite(x) || x < min || x > max)
        return fallback;
    return x;
}

bool ConfStore::GetBool(std::string_view key, bool fallback) const {
    std::optional<std::string> value = Get(key);
    if (!value) return fallback;
    // Matching is ASCII case-blind, so "YES" and "On" count, while "2" or "y" fall back.
    for (std::string_view yes : {"true", "1", "yes", "on"})
        if (EqualNoCase(*value, yes)) return true;
    for (std::string_view no : {"false", "0", "no", "off"})
        if (EqualNoCase(*value, no)) return false;
    return fallback;
}

bool ConfStore::SetString(std::string_view key, std::string_view value) {
    if (!IsValidKey(key) || !IsUtf8(value)) return false;
    std::string text = std::string(key) + " = ";
    // Line breaks become spaces so that the value cannot spill onto a new line, which would read
    // as a separate line.
    for (char c : value) text += (c == '\r' || c == '\n') ? ' ' : c;
    // The last line with this key, the one Get reads, is rewritten; earlier duplicates stay as
    // written.
    for (auto it = lines_.rbegin(); it != lines_.rend(); ++it) {
        if (it->key == key) {
            it->text = std::move(text);
            return true;
        }
    }
    lines_.push_back({std::string(key), std::move(text)});
    return true;
}

bool ConfStore::SetInt(std::string_view key, int64_t value) {
    return SetString(key, std::to_string(value));
}

bool ConfStore::SetDouble(std::string_view key, double value) {
    // NaN and the infinities are refused because GetDouble would never read them back.
    if (!std::isfinite(value)) return false;
    // The shortest round-trip form of any double is well under 32 characters, so the error branch
    // below is only a guard.
    char buffer[32];
    auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec != std::errc()) return false;
    return SetString(key, std::string_view(buffer, static_cast<std::size_t>(ptr - buffer)));
}

bool ConfStore::SetBool(std::string_view key, bool value) {
    return SetString(key, value ? "true" : "false");
}

bool ConfStore::Remove(std::string_view key) {
    if (!IsValidKey(key)) return false;
    // Removes every line with this key, duplicates included, and returns true even when none
    // existed.
    std::erase_if(lines_, [&](const Line& line) { return line.key == key; });
    return true;
}
