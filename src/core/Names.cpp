/*
 * ASCII helpers for names: case-blind comparison, lowercasing, matching a mnemonic by its full
 * name or its short form, taking out the short form, and quoting.
 */
#include "core/Names.h"

namespace {

// ASCII only, whatever the user's locale: a Turkish locale must not make "i" and "I" differ.
char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool InShortForm(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Upper(a[i]) != Upper(b[i])) return false;
    return true;
}

bool EndsWithNoCase(std::string_view text, std::string_view tail) {
    // The size check comes first, so the start of the substr can never underflow.
    return text.size() >= tail.size() && EqualNoCase(text.substr(text.size() - tail.size()), tail);
}

std::string LowerCase(std::string_view text) {
    std::string lower;
    lower.reserve(text.size());
    for (char c : text) lower += Lower(c);
    return lower;
}

bool MnemonicMatches(std::string_view mnemonic, std::string_view given) {
    if (given.empty()) return false;
    if (EqualNoCase(mnemonic, given)) return true;
    size_t k = 0;
    for (char c : mnemonic) {
        if (!InShortForm(c)) continue;
        // Otherwise `given` must equal the mnemonic's capitals and digits, in order: "FREQuency"
        // matches "freq" but not "fre" or "frequ".
        if (k >= given.size() || Upper(given[k]) != c) return false;
        ++k;
    }
    // A `given` longer than the short form, with unmatched characters left over, fails here.
    return k == given.size();
}

std::string ShortForm(std::string_view mnemonic) {
    std::string shortForm;
    for (char c : mnemonic)
        if (InShortForm(c)) shortForm += c;
    return shortForm;
}

std::string QuotedString(std::string_view text) {
    std::string quoted = "\"";
    for (char c : text) {
        // An inner quote is doubled, so a"b becomes "a""b".
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}
