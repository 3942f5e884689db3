/*
 * Maps a window's mnemonic to its settings-key prefix and converts its geometry to and from the
 * "x,y,width,height" text kept in qm7104.conf. Parsing rejects any text it cannot read whole,
 * rather than keeping part of it.
 */
#include "panel/WindowCatalog.h"

#include "core/Names.h"

std::string WindowSettingsKey(std::string_view mnemonic) {
    return LowerCase(mnemonic);
}

std::string FormatWindowGeometry(const WindowGeometry& g) {
    return std::to_string(g.x) + ',' + std::to_string(g.y) + ',' + std::to_string(g.width) + ',' +
           std::to_string(g.height);
}

std::optional<WindowGeometry> ParseWindowGeometry(std::string_view text) {
    constexpr long kLargest = 100000;  // beyond any screen, and far from int overflow
    long values[4];
    size_t at = 0;
    for (int i = 0; i < 4; ++i) {
        while (at < text.size() && text[at] == ' ') ++at;
        const bool negative = at < text.size() && text[at] == '-';
        if (negative) ++at;
        const size_t digits = at;
        long v = 0;
        // The loop stops once v passes kLargest, so at most one digit past the bound is taken and
        // v cannot overflow. A value such as 100001 then fails the check below.
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) &&
               v <= kLargest)
            v = v * 10 + (text[at++] - '0');
        if (at == digits || v > kLargest) return std::nullopt;
        values[i] = negative ? -v : v;
        while (at < text.size() && text[at] == ' ') ++at;
        if (i < 3) {
            if (at >= text.size() || text[at] != ',') return std::nullopt;
            ++at;
        }
    }
    if (at != text.size()) return std::nullopt;
    // Position may be negative and size must be positive, so "10,-20,800,600" parses while
    // "10,20,0,600" gives nothing.
    if (values[2] <= 0 || values[3] <= 0) return std::nullopt;
    return WindowGeometry{int(values[0]), int(values[1]), int(values[2]), int(values[3])};
}
