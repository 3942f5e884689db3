#pragma once
// Names as the remote commands, the window catalog and the settings take them: compared without
// regard to case, matched in their long or short SCPI form, and quoted as IEEE 488.2 strings.

#include <string>
#include <string_view>

// Whether a and b are the same letters, ignoring the case of ASCII letters (and only theirs).
bool EqualNoCase(std::string_view a, std::string_view b);
std::string LowerCase(std::string_view text);
// Whether `text` ends in `tail`, ignoring case (a file name's extension).
bool EndsWithNoCase(std::string_view text, std::string_view tail);

// Whether `given` names `mnemonic` ("MEASurement"): its short form (the capitals and digits,
// "MEAS") or its whole long form ("MEASUREMENT"), in any case; nothing in between ("MEASURE"
// is not it) and never an empty text.
bool MnemonicMatches(std::string_view mnemonic, std::string_view given);
// The short form: the capitals and digits ("MEAS" of "MEASurement"), as a choice is answered.
std::string ShortForm(std::string_view mnemonic);

// `text` as a string response: in double quotes, with a quote inside doubled.
std::string QuotedString(std::string_view text);
