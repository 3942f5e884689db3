/*
 * Turns the instrument's state and the face's captions into one JSON object after a sweep.
 * ReadoutsJson writes the members in a fixed order. Numbers come from ScopeState through
 * JsonNumber, and texts come from PanelView captions through JsonString. JsonString escapes
 * quotes, backslashes and control bytes, and copies a sequence whole only when Utf8Length accepts
 * it.
 */
#include "panel/ReadoutsJson.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

std::string JsonNumber(double v) {
    // JSON has no infinity or NaN, so these read as null instead of text a parser would reject.
    if (!std::isfinite(v)) return "null";
    char text[32];
    // Without a format, to_chars writes the shortest text that reads back to the same double.
    const auto end = std::to_chars(text, text + sizeof text, v).ptr;
    return std::string(text, end);
}

namespace {

std::string JsonBool(bool v) {
    return v ? "true" : "false";
}

// A caption that the face hides reads as null.
std::string ShownText(const Caption& c) {
    return c.visible ? JsonString(c.text) : "null";
}

// The length of a valid UTF-8 sequence at text[i], or 0.
std::size_t Utf8Length(const std::string& text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b = byte(i);
    std::size_t n = 0;
    uint32_t cp = 0;
    // Lead bytes 0xC0, 0xC1 and 0xF5 and above fall through to the last branch and return 0.
    if (b < 0x80) return 1;
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2;
        cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        cp = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        cp = b & 0x07;
    } else {
        return 0;
    }
    if (i + n > text.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits. E2 82 AC gives 0x2, then 0x82, then 0x20AC, and 3
        // is returned.
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    // Overlong forms, surrogates and code points beyond U+10FFFF.
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

}  // namespace

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else if (const std::size_t n = Utf8Length(text, i); n > 0) {
            out.append(text, i, n);
            i += n;
            continue;
        } else {
            // There is one replacement per bad byte, because the loop then moves on by one. A
            // three-byte lead with only one continuation byte at the end gives two U+FFFD escapes.
            out += "\\ufffd";
        }
        ++i;
    }
    return out + "\"";
}

std::string ReadoutsJson(const ScopeState& s, const PanelView& panel) {
    // Level texts go out whatever the caption's visibility, unlike the V/div captions below.
    const auto level = [](const Caption& text, const Caption& unit, double value) {
        return "{\"level\": " + JsonString(text.text) + ", \"value\": " + JsonNumber(value) +
               ", \"unit\": " + JsonString(unit.text) + "}";
    };
    std::string j = "{\n";
    j += "  \"left\": " + level(panel.Text9, panel.Label3, s.levelLeft) + ",\n";
    j += "  \"right\": " + level(panel.Text12, panel.Label6, s.levelRight) + ",\n";
    j += "  \"frequency\": " + JsonString(panel.Text15.text) + ",\n";
    j += "  \"dominantFrequency\": " + JsonNumber(s.dominantFrequency) + ",\n";
    j += "  \"msPerDiv\": " + JsonString(s.msPerDivText) + ",\n";
    j += "  \"timebase\": " + JsonString(panel.Label8.text) + ",\n";
    j += "  \"vPerDiv\": {\"left\": " + ShownText(panel.lblVscaleL) +
         ", \"right\": " + ShownText(panel.lblVscaleR) + "},\n";
    j += "  \"gain\": {\"left\": " + JsonNumber(s.gainLeft) +
         ", \"right\": " + JsonNumber(s.gainRight) + "},\n";
    j += "  \"zoom\": " + JsonNumber(s.zoom) + ",\n";
    // Only a flag of exactly 1 counts as on, right or slope. "found" is true only when
    // trigNotFound is 0.
    j += "  \"trigger\": {\"on\": " + JsonBool(s.triggerOn == 1) +
         ", \"found\": " + JsonBool(s.trigNotFound == 0) +
         ", \"source\": " + (s.trigSourceRight == 1 ? "\"right\"" : "\"left\"") +
         ", \"mode\": " + (s.slopeTrigger == 1 ? "\"slope\"" : "\"peak\"") +
         ", \"polarity\": " + JsonString(panel.Label73.text) +
         ", \"threshold\": " + std::to_string(s.trigThreshold) +
         ", \"tolerance\": " + std::to_string(s.trigTolerance) +
         ", \"delay\": " + std::to_string(s.trigDelay) + "}\n";
    j += "}\n";
    return j;
}
