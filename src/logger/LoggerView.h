#pragma once
// What the logger panel Frame2 shows: its box texts, check boxes and visibility. The logic reads
// the set-up boxes from here and writes the read-outs; the window copies what the user types
// into it at once and mirrors it back after every command and tick. Owned by the UI thread.

#include <string>

struct LoggerView {
    bool Frame2Visible = false;

    std::string Text30;              // data file name
    std::string Text31{"1"};         // measurement interval, seconds
    std::string Text35{"00:01:00"};  // duration
    bool Check1 = true;              // left channel
    bool Check2 = true;              // right channel
    std::string Text32{"10"};        // top scale
    std::string Text33{"0"};         // bottom scale

    std::string Text38{"00:00:00"};  // elapsed time of the latest sample
    std::string Text37{"0"};         // samples taken
    std::string Text36{"2"};         // graph start
    std::string Text34{"60"};        // graph width

    // Pointer read-out (Frame3) and levels (Frame4).
    std::string Text39{"00:00:00"};
    std::string Text42{"0"};
    std::string Label94{"mV"};
    std::string Text40{"0"};
    std::string Text41{"0"};

    bool operator==(const LoggerView&) const = default;
};
