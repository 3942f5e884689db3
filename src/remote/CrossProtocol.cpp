#include "remote/CrossProtocol.h"

namespace {

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = s[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != prefix[i]) return false;
    }
    return true;
}

}  // namespace

bool LooksLikeHttp(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
    if (StartsWithNoCase(line, "HOST:")) return true;
    // The method: capitals only (GET, POST, OPTIONS, PRI of HTTP/2, or any other).
    size_t i = 0;
    while (i < line.size() && line[i] >= 'A' && line[i] <= 'Z') ++i;
    if (i == 0 || i >= line.size() || line[i] != ' ') return false;
    // The version ends the line, after the target.
    const size_t space = line.rfind(' ');
    return space > i && StartsWithNoCase(line.substr(space + 1), "HTTP/");
}
