#pragma once
// The logger's two file formats: the .log file (the whole log with its set-up, CR LF lines, one
// value each, stamps in quotes) and the comma-separated export (one line per sample, LF only).
// Pure text in and out; the data logger does the file handling. Any thread.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/ScopeState.h"

// What a .log file holds. A channel that was not chosen has no values in the file.
struct LogFileContents {
    double logInterval = 0;
    int16_t logLeft = 0;
    int16_t logRight = 0;
    int32_t graphWidth = 0;
    double graphTop = 0;
    double graphBottom = 0;
    double logDuration = 0;
    int32_t sampleCount = 0;
    std::vector<double> leftValues;   // sample 1 first; empty unless logLeft is 1
    std::vector<double> rightValues;  // sample 1 first; empty unless logRight is 1
    std::vector<std::string> times;
    double levelUnitDivisor = 0;
};

struct LogFileParse {
    LogFileContents contents;
    std::string error;  // empty when the file is sound; else why it cannot be loaded
};

// The .log file of the log as last applied: the set-up, sampleCount samples (the chosen channels
// and the stamp each) and levelUnitDivisor.
std::string FormatLogFile(const ScopeState& s);

// Reads a .log file. Items end at a comma or a line end; leading blanks are skipped; a stamp may
// be quoted. An empty file (nothing but blanks and line ends) says so. A file whose count lies
// outside 0 to 20000, whose divisor is 0, that ends early or that holds text where a number belongs
// gives an error naming the line.
LogFileParse ParseLogFile(std::string_view bytes);

// Takes what a sound .log file holds into the record: the set-up, the count and the samples the
// file carries (a channel it leaves out keeps its values), and the divisor.
void StoreLogContents(const LogFileContents& c, ScopeState& s);

// The export: for each sample "left, right, stamp" and a line feed, both channels always,
// numbers with a point.
std::string FormatLogCsv(const ScopeState& s);
