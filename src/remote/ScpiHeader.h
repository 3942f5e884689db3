#pragma once
// The header patterns of the command table ("[:SOURce#]:FREQuency?", "*IDN?"): which row a
// header a client sent names, with the numeric suffixes of its "#" nodes.

#include <string>
#include <string_view>
#include <vector>

struct ScpiCommand;

// Whether a header as a client sends it (":outp2:stat?") names the pattern of a table row
// (":OUTPut#:STATe?"); `suffixes` gets the numeric suffix of each "#" node.
bool ScpiHeaderMatches(std::string_view pattern, std::string_view header,
                       std::vector<int>* suffixes = nullptr);

// The row of the command table the mnemonics name, with the suffixes of its "#" nodes; null
// when none does.
const ScpiCommand* FindScpiCommand(const std::vector<std::string>& mnemonics, bool common,
                                   bool query, std::vector<int>& suffixes);
