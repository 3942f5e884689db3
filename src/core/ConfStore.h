#pragma once
// The settings that are not among the panel's 50 lines: qm7104.conf beside the settings file,
// one `key = value` line each, UTF-8. Every window or instrument keeps its own under its own
// prefix (`<window>.<key>`: "remote.enabled", "spectrum.size"); the chosen input is "input".
//
//   ConfStore& conf = state.conf;                        // one per program, UI thread only
//   int size = conf.GetInt("spectrum.size", 4096, 256, 65536);
//   conf.SetInt("spectrum.size", size);                   // store it whenever it changes
//
// A getter gives its default when the key is missing, its value damaged or out of range, so a
// caller never checks. The face loads the file at start-up and saves it at Off and when it
// closes (platform/ConfFile.h); lines of keys nobody asked for, comments and blank lines are
// written back as they were. This unit only parses and formats: no file is touched here.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ConfStore {
  public:
    // Replaces the contents with the lines of a file's bytes; never fails. A line that is no
    // `key = value` (or not UTF-8) is kept verbatim and reads as no key. Of a key given twice
    // the last value counts.
    void Parse(std::string_view bytes);
    // The file's bytes: the lines in their order, each ending in "\n".
    std::string Format() const;

    // The value's text as written after "= ", trimmed; nothing when the key is missing.
    std::optional<std::string> Get(std::string_view key) const;
    bool Has(std::string_view key) const { return Get(key).has_value(); }

    std::string GetString(std::string_view key, std::string_view fallback) const;
    // A whole decimal integer within [min, max], else the fallback.
    int64_t GetInt(std::string_view key, int64_t fallback, int64_t min, int64_t max) const;
    // A finite decimal number within [min, max], else the fallback.
    double GetDouble(std::string_view key, double fallback, double min, double max) const;
    // "true"/"false", "1"/"0", "yes"/"no", "on"/"off" (any case), else the fallback.
    bool GetBool(std::string_view key, bool fallback) const;

    // Setters replace the key's line in place or add one at the end. A line break in a text
    // value is written as a space, and blanks around it are lost on reading. Keys are letters,
    // digits and ". _ -"; a setter or Remove given another key does nothing and returns false.
    bool SetString(std::string_view key, std::string_view value);
    bool SetInt(std::string_view key, int64_t value);
    // Written in the shortest form that reads back as the same double.
    bool SetDouble(std::string_view key, double value);
    bool SetBool(std::string_view key, bool value);
    bool Remove(std::string_view key);

    static bool IsValidKey(std::string_view key);

  private:
    struct Line {
        std::string key;   // empty for a line kept verbatim
        std::string text;  // the whole line as written, without its line end
    };
    const Line* Find(std::string_view key) const;
    std::vector<Line> lines_;
};
