/*
 * Turns sweep points and settings into text and reads sweep files back. Every number goes through
 * to_chars and from_chars, so the text never depends on the locale. BodeCsv and BodeDataLines
 * write fixed decimals. WriteBodeSweepFile writes the shortest digits that read back to the same
 * double, so a saved sweep loads unchanged. ReadBodeSweepFile reads one line at a time. Before the
 * header, '#' lines feed ReadSetting. The header line decides whether a fourth, overload column is
 * expected. Every later line must parse into a point whose frequency is above the one before it.
 */
#include "analysis/BodeFile.h"

#include <charconv>
#include <cmath>

namespace {

// Fixed decimals, or with decimals < 0 the fewest that read back to the same double.
void AppendNumber(std::string& out, double v, int decimals) {
    // There is room here for the widest fixed form of a finite double, whose integer part can run
    // past 300 digits. If to_chars still reports an error, the field is written as nan rather than
    // dropped, so the columns stay in line.
    char buf[400];
    const auto r =
        decimals < 0 ? std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed)
                     : std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    if (r.ec != std::errc()) {
        out += "nan";
        return;
    }
    // Example: -0.00004 with 3 decimals formats as "-0.000". Nothing but '-', '0' and '.' remains
    // in it, so the sign is dropped and "0.000" is written. A shortest-form -0.0 likewise becomes
    // "0".
    std::string_view s(buf, static_cast<size_t>(r.ptr - buf));
    // No "-0.000": a value that rounds to zero is written as zero.
    if (s.front() == '-' && s.find_first_not_of("-0.") == std::string_view::npos)
        s.remove_prefix(1);
    out += s;
}

// Exact: the sweep file keeps every digit, so a sweep loads back as it was saved.
void AppendPoint(std::string& out, const BodePoint& p, double phase, bool exact = false) {
    // In the CSV, frequency gets 3 decimals, gain 4 and phase 3. In the sweep file, all three keep
    // their shortest exact form.
    AppendNumber(out, p.hz, exact ? -1 : 3);
    out += ',';
    AppendNumber(out, p.gainDb, exact ? -1 : 4);
    out += ',';
    AppendNumber(out, phase, exact ? -1 : 3);
}

// A trailing '\r' is stripped too, so files with CRLF line endings read the same as LF ones.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// from_chars takes no leading '+', so one is dropped first. The whole field must be consumed, so
// "12abc" is refused. from_chars accepts "inf" and "nan", so isfinite rejects those afterwards.
std::optional<double> ParseNumber(std::string_view s) {
    s = Trim(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    double v = 0.0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// A setting out of its range keeps the value before it.
void ReadSetting(BodeSettings& s, std::string_view key, std::string_view value) {
    if (key == "mode") {
        if (const auto m = ParseBodeMode(value)) s.mode = *m;
        return;
    }
    const auto v = ParseNumber(value);
    if (!v) return;
    // The counts must be whole: "2.5" for averages is passed over and the value before it stays.
    // Start and stop are each range-checked alone here; their order is checked after the whole
    // file is read.
    const bool whole = *v == std::floor(*v);
    if (key == "start_hz" && *v >= kBodeMinHz && *v <= kBodeMaxHz) s.startHz = *v;
    if (key == "stop_hz" && *v >= kBodeMinHz && *v <= kBodeMaxHz) s.stopHz = *v;
    if (key == "points_per_decade" && whole && *v >= 1 && *v <= kBodeMaxPointsPerDecade)
        s.pointsPerDecade = static_cast<int>(*v);
    if (key == "level_dbfs" && *v >= kBodeMinLevelDbfs && *v <= 0.0) s.levelDbfs = *v;
    if (key == "averages" && whole && *v >= 1 && *v <= kBodeMaxAverages)
        s.averages = static_cast<int>(*v);
}

}  // namespace

const char* BodeModeName(BodeMode mode) {
    // Any mode other than Reference is spelled as the generator.
    return mode == BodeMode::Reference ? "REFerence" : "GENerator";
}

std::optional<BodeMode> ParseBodeMode(std::string_view text) {
    // Long or short form, any case, as the remote control takes it.
    std::string up;
    // Only ASCII a–z are upper-cased (subtracting 32), so "gen", "Gen" and " GENERATOR " all
    // match.
    for (char c : Trim(text)) up += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    if (up == "REF" || up == "REFERENCE") return BodeMode::Reference;
    if (up == "GEN" || up == "GENERATOR") return BodeMode::Generator;
    return std::nullopt;
}

std::string BodeCsv(const std::vector<BodePoint>& points, bool unwrapped) {
    std::string out = kBodeCsvHeader;
    out += '\n';
    // phase[i] belongs to points[i]; the unwrapped values are used only when asked for.
    const auto phase = UnwrappedPhase(points);
    for (size_t i = 0; i < points.size(); ++i) {
        AppendPoint(out, points[i], unwrapped ? phase[i] : points[i].phaseDeg);
        out += '\n';
    }
    return out;
}

std::string BodeDataLines(const std::vector<BodePoint>& points) {
    std::string out;
    for (const auto& p : points) {
        AppendPoint(out, p, p.phaseDeg);
        out += '\n';
    }
    return out;
}

std::string WriteBodeSweepFile(const BodeSweepFile& file) {
    const BodeSettings& s = file.settings;
    std::string out = "# QM-7104 sweep\n";
    out += "# mode = ";
    out += BodeModeName(s.mode);
    out += "\n# start_hz = ";
    AppendNumber(out, s.startHz, -1);
    out += "\n# stop_hz = ";
    AppendNumber(out, s.stopHz, -1);
    // The two counts are ints, so to_string writes them exactly.
    out += "\n# points_per_decade = " + std::to_string(s.pointsPerDecade);
    out += "\n# level_dbfs = ";
    AppendNumber(out, s.levelDbfs, -1);
    out += "\n# averages = " + std::to_string(s.averages);
    out += '\n';
    out += kBodeCsvHeader;
    // The extra column is what later tells Load that this is a sweep file rather than a plain CSV
    // export.
    out += ",overload\n";
    for (const auto& p : file.points) {
        AppendPoint(out, p, p.phaseDeg, true);
        out += p.overload ? ",1\n" : ",0\n";
    }
    return out;
}

std::optional<BodeSweepFile> ReadBodeSweepFile(std::string_view text, std::string& error) {
    BodeSweepFile file;
    bool header = false, overloadColumn = false;
    size_t lineNo = 0;
    // The message names the current line, counted from 1 with blank lines included. The returned
    // nullopt converts to the function's empty result.
    auto fail = [&](const std::string& why) {
        error = "Line " + std::to_string(lineNo) + ": " + why;
        return std::nullopt;
    };
    while (!text.empty()) {
        const size_t nl = text.find('\n');
        std::string_view line = Trim(text.substr(0, nl));
        // With no newline left, nl is npos: the last line is the rest of the text, and the whole
        // of it is consumed.
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        ++lineNo;
        if (line.empty()) continue;
        if (!header) {
            // Settings are read only before the header. A '#' line after the header is treated as
            // data and fails. A comment line without '=' is skipped, and ReadSetting ignores
            // unknown keys.
            if (line.front() == '#') {
                line.remove_prefix(1);
                const size_t eq = line.find('=');
                if (eq != std::string_view::npos)
                    ReadSetting(file.settings, Trim(line.substr(0, eq)), line.substr(eq + 1));
                continue;
            }
            // The header must match exactly, case included; Trim has already removed surrounding
            // blanks. This header is the plain CSV export's, so three columns follow.
            if (line == kBodeCsvHeader) {
                header = true;
                continue;
            }
            if (line == std::string(kBodeCsvHeader) + ",overload") {
                header = overloadColumn = true;
                continue;
            }
            // Any other text before a header rejects the whole input.
            return fail("this is not a sweep: the column header is missing.");
        }
        std::string_view fields[4];
        size_t n = 0;
        // n is checked before each field is stored. So "1,2,3,4" splits into four fields, while
        // "1,2,3,4,5" fails when the loop reaches a fifth field.
        for (;;) {
            const size_t comma = line.find(',');
            if (n == 4) return fail("too many columns.");
            fields[n++] = line.substr(0, comma);
            if (comma == std::string_view::npos) break;
            line.remove_prefix(comma + 1);
        }
        if (n != (overloadColumn ? 4u : 3u)) return fail("the columns do not match the header.");
        BodePoint p;
        const auto hz = ParseNumber(fields[0]), g = ParseNumber(fields[1]),
                   ph = ParseNumber(fields[2]);
        if (!hz || !g || !ph) return fail("a value is not a number.");
        // NaN was already refused by ParseNumber; this rejects zero and negative frequencies.
        if (!(*hz > 0.0)) return fail("a frequency is not above zero.");
        // Frequencies must strictly rise: a repeated frequency fails just like a falling one.
        if (!file.points.empty() && !(*hz > file.points.back().hz))
            return fail("the frequencies do not rise.");
        p.hz = *hz;
        p.gainDb = *g;
        // Unwrapped phases from a CSV export are folded back into ±180. For example, -350 becomes
        // 10.
        p.phaseDeg = std::remainder(*ph, 360.0);
        if (overloadColumn) {
            const std::string_view o = Trim(fields[3]);
            if (o != "0" && o != "1") return fail("the overload column holds neither 0 nor 1.");
            p.overload = o == "1";
        }
        // The check comes before push_back, so exactly kBodeFileMaxPoints points are accepted and
        // the next one fails.
        if (file.points.size() == kBodeFileMaxPoints) return fail("too many points.");
        file.points.push_back(p);
    }
    // Empty text, or text holding only comment lines, ends here with no line number in the
    // message.
    if (!header) {
        error = "This is not a sweep: the column header is missing.";
        return std::nullopt;
    }
    // If the settings lines left stop not above start, both go back to their defaults together,
    // never just one. A header followed by no data lines still succeeds, with no points.
    if (!(file.settings.stopHz > file.settings.startHz)) {
        file.settings.startHz = BodeSettings{}.startHz;
        file.settings.stopHz = BodeSettings{}.stopHz;
    }
    error.clear();
    return file;
}
