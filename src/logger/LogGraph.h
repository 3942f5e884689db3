#pragma once
// The logger graph on Picture4: the grid, the value-to-height and sample-to-x mappings, and the
// line segments of a window of samples. Drawing units are twips of Picture4 (5655 across, 3615
// down, y downward). UI thread only.

#include <cstdint>
#include <optional>

#include "core/Colors.h"
#include "core/ScopeState.h"
#include "platform/Surface.h"

inline constexpr double kLogGraphWidth = 5655;
inline constexpr double kLogGraphHeight = 3615;
// The scale runs from y = 0 (top value) to y = 3500 (bottom value); the grid fills the rest.
inline constexpr double kLogPlotHeight = 3500;
inline constexpr Color kLogLeftColor = kGreen;
inline constexpr Color kLogRightColor = kLightBlue;
inline constexpr Color kLogGridColor = kGrey;
// The last sample number the logger holds.
inline constexpr int32_t kLogMaxSamples = kLoggerArraySize - 1;

// Height of a logged value: value / levelUnitDivisor equal to graphBottom lies at 3500, equal to
// graphBottom + graphRange at 0. Not finite when the range or the divisor is 0.
double LogValueToY(const ScopeState& s, double value);

// Clears the graph and, while the display grid is on, draws the grid and makes green the
// drawing colour.
void DrawLogGrid(const ScopeState& s, Surface& picture4);

// Draws graphWidth segments per chosen channel from sample `offset` at the left edge, up to the
// log's last sample (sampleCount): nothing past it is drawn.
void DrawLogWindow(const ScopeState& s, Surface& picture4, int32_t offset);

// The graph at the end of a logging tick: scrolls once more than graphWidth samples exist
// (setting graphOffset and graphStart), else fills from the left. Returns true when graphStart
// changed.
bool DrawLiveLogGraph(ScopeState& s, Surface& picture4);

// The sample number under the pointer at x (Picture4 units), halves to even; empty when it does
// not fit a 32-bit number.
std::optional<int32_t> LogSampleAt(const ScopeState& s, double x);
