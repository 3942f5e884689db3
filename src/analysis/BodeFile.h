#pragma once
// The network analyzer's text forms: the CSV export (one header line, then a point a line), the
// lines the remote control answers, and the sweep file that Save writes and Load reads back
// (the CSV with the settings as comment lines before it and an overload column). Load also
// takes a plain CSV export. Numbers are plain decimals with a point, whatever the locale.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/BodeTypes.h"

inline constexpr const char* kBodeCsvHeader = "frequency_hz,gain_db,phase_deg";
// Files larger than this are refused before they are read.
inline constexpr size_t kBodeFileMaxBytes = 4u << 20;
inline constexpr size_t kBodeFileMaxPoints = 20000;

// Header line and a line per point; the phase unwrapped when asked, else within ±180.
std::string BodeCsv(const std::vector<BodePoint>& points, bool unwrapped);
// A line per point, no header, phase within ±180.
std::string BodeDataLines(const std::vector<BodePoint>& points);

struct BodeSweepFile {
    BodeSettings settings;
    std::vector<BodePoint> points;
};

std::string WriteBodeSweepFile(const BodeSweepFile& file);
// Nothing, with the reason in error, for text that is not a sweep: a missing header, a line
// that does not hold numbers, frequencies not rising, more than kBodeFileMaxPoints points.
// Unknown settings lines are passed over; a setting out of range keeps its default.
std::optional<BodeSweepFile> ReadBodeSweepFile(std::string_view text, std::string& error);

// The mode as the remote control and the file spell it, and back.
const char* BodeModeName(BodeMode mode);
std::optional<BodeMode> ParseBodeMode(std::string_view text);
