#pragma once
// The parser of program messages: a line cut into its units at the semicolons outside strings
// and blocks, and each unit into its header (mnemonics, common, query, absolute) and parameters
// (data, strings, definite-length blocks). Plain text in, no state kept.

#include <string>
#include <string_view>
#include <vector>

#include "remote/ScpiCall.h"

// One command as parsed from a message.
struct ScpiUnit {
    std::vector<std::string> mnemonics;
    bool common = false;
    bool query = false;
    bool absolute = false;
    std::vector<ScpiParam> params;
};

// Splits a program message at the semicolons outside strings and blocks.
std::vector<std::string> SplitScpiUnits(std::string_view message);
// Parses one program message unit; 0 when it is good, else the error number.
int ParseScpiUnit(std::string_view text, ScpiUnit* out);
// Whether a unit holds nothing but IEEE 488.2 white space (a stray separator).
bool IsBlankScpiUnit(std::string_view text);
