/*
 * Draws the logger graph. It maps sample numbers to x and values to y, clears the picture and
 * draws a grid, then joins consecutive samples of each chosen channel with line segments.
 * DrawLiveLogGraph either fills from the left or scrolls a window that ends at the newest sample.
 * When scrolling, it stores the window start in graphStart, which LogSampleAt uses to turn a
 * pointer x back into a sample number.
 */
#include "logger/LogGraph.h"

#include <algorithm>
#include <cmath>

#include "core/Rounding.h"

namespace {

void Segment(const ScopeState& s, Surface& picture4, double x1, double v1, double x2, double v2,
             Color color) {
    const double y1 = LogValueToY(s, v1);
    const double y2 = LogValueToY(s, v2);
    // A range or divisor of 0 has no height to draw at.
    if (!std::isfinite(y1) || !std::isfinite(y2)) return;
    picture4.drawLine(x1, y1, x2, y2, color);
}

double SampleX(int64_t i, int32_t width) {
    // Position i of width samples: i equal to width lands on the right edge at 5655, and with
    // width 60, i = 30 lands at 2827.5.
    return static_cast<double>(i) * kLogGraphWidth / width;
}

}  // namespace

double LogValueToY(const ScopeState& s, double value) {
    // Example: graphBottom 0, graphRange 10, divisor 1 and value 5 give 3500 + 0 - 1750 = 1750,
    // halfway up the scale.
    return kLogPlotHeight + kLogPlotHeight * s.graphBottom / s.graphRange -
           kLogPlotHeight * value / (s.graphRange * s.levelUnitDivisor);
}

void DrawLogGrid(const ScopeState& s, Surface& picture4) {
    picture4.clear();
    if (s.gridOn != 1) return;
    for (int i = 1; i <= 10; ++i) {
        // Ten lines each way: horizontal at y = 330, 680 … 3480, vertical every 565 twips up to
        // 5650.
        picture4.drawLine(0, 350.0 * i - 20, kLogGraphWidth, 350.0 * i - 20, kLogGridColor);
        picture4.drawLine(565.0 * i, 0, 565.0 * i, kLogGraphHeight, kLogGridColor);
    }
    picture4.setDrawColor(kLogLeftColor);
}

void DrawLogWindow(const ScopeState& s, Surface& picture4, int32_t offset) {
    // Segment i joins samples offset + i - 1 and offset + i. The window ends at the last sample
    // of the log: entries past it belong to an older log or are the zeros Start left.
    const int64_t lastSample = std::clamp(s.sampleCount, 0, kLogMaxSamples);
    // Example: 100 samples, width 60, offset 40 give last = 60, so segments join samples 40 to
    // 100. An offset at or past the last sample makes last zero or less, and nothing is drawn.
    const int64_t last = std::min<int64_t>(s.graphWidth, lastSample - offset);
    auto series = [&](const auto& values, Color color) {
        for (int64_t i = 1; i <= last; ++i) {
            const int64_t n = offset + i;
            // A negative offset would make the left end a negative index, so those segments are
            // skipped.
            if (n - 1 < 0) continue;
            Segment(s, picture4, SampleX(i - 1, s.graphWidth), values[n - 1],
                    SampleX(i, s.graphWidth), values[n], color);
        }
    };
    if (s.logLeft == 1) series(s.logLeftValues, kLogLeftColor);
    if (s.logRight == 1) series(s.logRightValues, kLogRightColor);
}

bool DrawLiveLogGraph(ScopeState& s, Surface& picture4) {
    if (s.sampleCount > s.graphWidth) {
        // Example: 75 samples and width 60 give offset 15, so the window joins samples 15 through
        // 75.
        s.graphOffset = static_cast<double>(s.sampleCount) - s.graphWidth;
        const auto offset = SaturateTo<int32_t>(s.graphOffset);
        s.graphStart = offset;
        DrawLogGrid(s, picture4);
        DrawLogWindow(s, picture4, offset);
        return true;
    }
    // With fewer than two samples both branches are skipped, so the picture is neither cleared nor
    // drawn and false is returned.
    if (s.sampleCount >= 2) {
        DrawLogGrid(s, picture4);
        const int32_t last = std::min(s.sampleCount, kLogMaxSamples);
        for (int32_t k = 2; k <= last; ++k) {
            const double x1 = SampleX(k - 1, s.graphWidth);
            const double x2 = SampleX(k, s.graphWidth);
            if (s.logLeft == 1)
                Segment(s, picture4, x1, s.logLeftValues[k - 1], x2, s.logLeftValues[k],
                        kLogLeftColor);
            if (s.logRight == 1)
                Segment(s, picture4, x1, s.logRightValues[k - 1], x2, s.logRightValues[k],
                        kLogRightColor);
        }
    }
    return false;
}

std::optional<int32_t> LogSampleAt(const ScopeState& s, double x) {
    // Inverts the window mapping with 120 as the left margin. Example: width 60, graphStart 10 and
    // x = 2945 give 2825 / 5650 × 60 + 10 = 40, while x = 120 gives graphStart itself.
    return TryRoundTo<int32_t>((x - 120.0) / 5650.0 * s.graphWidth + s.graphStart);
}
