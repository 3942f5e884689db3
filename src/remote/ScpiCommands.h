#pragma once
// The one SCPI command tree of the program: a table of headers and handlers. Parsing, dispatch,
// the header list of :SYSTem:HELP:HEADers? and the error numbers all come from it.
//
// Adding a command is one row in kScpiCommands (ScpiCommands.cpp):
//     {":SPECtrum:FREQuency?", 0, 1, &SpectrumFrequencyQuery},
// - pattern: the full header from the root. Upper case is the short form, the whole word the long
//   form (the client may send either, in any case); "[:NODE]" is a node the client may leave out;
//   a node ending in "#" takes a numeric suffix ("OUTPut#" accepts OUTP, OUTP2, OUTPUT1 ...),
//   handed to the handler in ScpiCall::suffixes; a trailing "?" makes it a query (the query and
//   the setting of one header are two rows). Common commands are written as sent ("*IDN?").
// - the least and most parameters it takes (the tree queues -109 or -108 outside them).
// - a numeric setting names its parameter (ScpiNumeric: unit, limits, first-start value) in the
//   setting's row and its query's; the query row then takes one parameter, and the tree answers
//   MIN, MAX or DEF there itself. Take the limits from the instrument's own constants.
// - the handler: void(ScpiCall&), a plain function. It reads its parameters through ScpiCall's
//   helpers (which queue -104/-224 and friends themselves), reaches the instrument through
//   call.host, and answers with call.Reply*(). Keep an instrument's handlers in a file of its
//   own beside this one (SpectrumCommands.cpp), declared in its header, and reach its logic
//   through one accessor added to RemoteHost.

#include <span>
#include <string_view>

#include "remote/ScpiCall.h"

using ScpiHandler = void (*)(ScpiCall&);

struct ScpiCommand {
    std::string_view pattern;
    int minParams = 0;
    int maxParams = 0;
    ScpiHandler handler = nullptr;
    const ScpiNumeric* numeric = nullptr;
};

std::span<const ScpiCommand> ScpiCommandTable();
