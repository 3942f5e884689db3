#pragma once
// The settings file a first start writes when switched off, line by line, for tests that start
// the window from a settings file of their own or compare what Off wrote.

#include <string>
#include <vector>

inline std::vector<std::string> FirstStartSettingsLines() {
    return {"5", "1",   "0", "0",  "\"\"", "0", "0",  "0",    "0",    "0", "1",    "",     "0",
            "1", "1",   "0", "0",  "0",    "0", "0",  "-220", "-220", "0", "1000", "3000", "0",
            "5", "0",   "0", "0",  "0",    "0", "0",  "0",    "0",    "0", "0",    "0",    "0",
            "0", "100", "8", "60", "0",    "0", "60", "0",    "0",    "0", "0"};
}

// Each line ends with a carriage return and a line feed, the last one too.
inline std::string JoinSettingsLines(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\r\n";
    return bytes;
}
