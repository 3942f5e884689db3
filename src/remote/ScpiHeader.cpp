/*
 * Matches client headers against the patterns of the command table. Each pattern text is parsed
 * into nodes every time it is used. Matching walks the nodes and the client's mnemonics together,
 * backtracking over optional nodes, and collects one numeric suffix per "#" node: 1 where the
 * client gave no digits or left the node out. FindScpiCommand serves dispatch by scanning the
 * table in order, and ScpiHeaderMatches takes a whole header as text.
 */
#include "remote/ScpiHeader.h"

#include <charconv>

#include "core/Names.h"
#include "remote/ScpiCommands.h"

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// One node of a header pattern: "MEASure", "[:NEXT]", "OUTPut#".
struct PatternNode {
    std::string_view name;
    bool optional = false;
    bool suffix = false;
};

struct Pattern {
    std::vector<PatternNode> nodes;
    bool query = false;
    bool common = false;
};

// Example: "[:SOURce#]:FREQuency?" gives query, then {SOURce, optional, suffix} and {FREQuency}. A
// common pattern stays one node with its "*", which matches the parser keeping the "*" in a common
// mnemonic.
Pattern ParsePattern(std::string_view p) {
    Pattern out;
    if (!p.empty() && p.back() == '?') {
        out.query = true;
        p.remove_suffix(1);
    }
    if (!p.empty() && p.front() == '*') {
        out.common = true;
        out.nodes.push_back({p, false, false});
        return out;
    }
    while (!p.empty()) {
        PatternNode node;
        if (p.front() == '[') {
            node.optional = true;
            const size_t close = p.find(']');
            std::string_view inner = p.substr(1, close - 1);
            // Without a closing bracket, the rest of the pattern becomes this node.
            p.remove_prefix(close == std::string_view::npos ? p.size() : close + 1);
            if (!inner.empty() && inner.front() == ':') inner.remove_prefix(1);
            node.name = inner;
        } else {
            if (p.front() == ':') p.remove_prefix(1);
            const size_t end = p.find_first_of(":[");
            node.name = p.substr(0, end);
            p.remove_prefix(end == std::string_view::npos ? p.size() : end);
        }
        if (!node.name.empty() && node.name.back() == '#') {
            node.suffix = true;
            node.name.remove_suffix(1);
        }
        out.nodes.push_back(node);
    }
    return out;
}

// Trailing digits are the suffix and need a "#" node: "OUTP2" against OUTPut# gives suffix 2 and
// compares "OUTP". The limit of nine digits keeps the number within an int.
bool NodeMatches(const PatternNode& node, std::string_view mnemonic, int& suffix) {
    suffix = 1;
    size_t digits = 0;
    while (digits < mnemonic.size() && IsDigit(mnemonic[mnemonic.size() - 1 - digits])) ++digits;
    if (digits > 0) {
        if (!node.suffix || digits > 9) return false;
        std::string_view number = mnemonic.substr(mnemonic.size() - digits);
        std::from_chars(number.data(), number.data() + number.size(), suffix);
        mnemonic.remove_suffix(digits);
    }
    return MnemonicMatches(node.name, mnemonic);
}

// Tries consuming the mnemonic at this node first, then skipping the node if it is optional. Each
// failed branch pops what it pushed, so suffixes holds one entry per "#" node passed. Example:
// "[:SOURce#]:FREQuency" against {"FREQ"}: SOURce fails on FREQ, the skip pushes 1, FREQuency
// matches, and suffixes is {1}.
bool MatchNodes(const std::vector<PatternNode>& nodes, size_t ni,
                const std::vector<std::string>& mnemonics, size_t mi, std::vector<int>& suffixes) {
    if (ni == nodes.size()) return mi == mnemonics.size();
    const PatternNode& node = nodes[ni];
    int suffix = 1;
    if (mi < mnemonics.size() && NodeMatches(node, mnemonics[mi], suffix)) {
        if (node.suffix) suffixes.push_back(suffix);
        if (MatchNodes(nodes, ni + 1, mnemonics, mi + 1, suffixes)) return true;
        if (node.suffix) suffixes.pop_back();
    }
    if (node.optional) {
        if (node.suffix) suffixes.push_back(1);
        if (MatchNodes(nodes, ni + 1, mnemonics, mi, suffixes)) return true;
        if (node.suffix) suffixes.pop_back();
    }
    return false;
}

}  // namespace

const ScpiCommand* FindScpiCommand(const std::vector<std::string>& mnemonics, bool common,
                                   bool query, std::vector<int>& suffixes) {
    // The first matching row in table order wins.
    for (const ScpiCommand& row : ScpiCommandTable()) {
        const Pattern p = ParsePattern(row.pattern);
        if (p.query != query || p.common != common) continue;
        suffixes.clear();
        if (common) {
            // A common command matches only as one whole mnemonic, with case ignored.
            if (mnemonics.size() == 1 && EqualNoCase(mnemonics[0], p.nodes[0].name)) return &row;
            continue;
        }
        if (MatchNodes(p.nodes, 0, mnemonics, 0, suffixes)) return &row;
    }
    return nullptr;
}

bool ScpiHeaderMatches(std::string_view pattern, std::string_view header,
                       std::vector<int>* suffixes) {
    const Pattern p = ParsePattern(pattern);
    const bool query = !header.empty() && header.back() == '?';
    if (query) header.remove_suffix(1);
    if (query != p.query) return false;
    if (p.common) return EqualNoCase(header, p.nodes[0].name);
    // The header is split into mnemonics at its colons; suffixes is written only on a match.
    if (!header.empty() && header.front() == ':') header.remove_prefix(1);
    std::vector<std::string> mnemonics;
    while (!header.empty()) {
        const size_t colon = header.find(':');
        mnemonics.emplace_back(header.substr(0, colon));
        header.remove_prefix(colon == std::string_view::npos ? header.size() : colon + 1);
    }
    std::vector<int> found;
    if (!MatchNodes(p.nodes, 0, mnemonics, 0, found)) return false;
    if (suffixes) *suffixes = std::move(found);
    return true;
}

