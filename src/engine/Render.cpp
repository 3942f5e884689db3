/*
 * Draws one sweep's scope screen and its timebase caption from ScopeState. Update turns zoom into
 * the ms/div caption and the text the cursor read-out computes with. PrepareScreen keeps the old
 * image as a persistence background, or hands it to picture3 without cursor lines, then clears and
 * draws the grid. ComputeAcOffsets sets the vertical shifts used when DC coupling is off.
 * DrawTraces chooses colours and a display mode and draws one line per pair of frames through
 * DrawElement. The sweep calls them in that order, with SetSweepWindow just before DrawTraces, so
 * the offsets and window are fresh when drawing.
 */
#include "engine/Render.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/Colors.h"
#include "core/TextForms.h"

void Update(ScopeState& s, PanelView& panel) {
    // With zoom 1 the value is 10000/16384 × 30 = 18.310546875 ms/div; with zoom 2 it is half
    // that.
    const double value = 10000.0 / 16384.0 * 30.0 / static_cast<double>(s.zoom);
    // msPerDivText keeps the point: the cursor read-out computes with the number it holds.
    s.msPerDivText = GeneralTextCut(value, 4);
    panel.Label8.text = ScreenTextCut(value, 4) + " ms/div";
}

void PrepareScreen(ScopeState& s, Surface& picture1, Surface& picture3) {
    if (s.persistence == 1) {
        picture1.setBackgroundFromCurrentImage();
    } else {
        // The cursor drag restores picture3 before drawing the moved cursors, so it must hold the
        // previous screen with the cursor lines painted out.
        picture1.drawLine(s.cursor1X, 0, s.cursor1X, 5595, kBlack);
        picture1.drawLine(s.cursor2X, 0, s.cursor2X, 5595, kBlack);
        picture3.setBackgroundFrom(picture1);
        picture1.clearBackgroundPicture();
    }
    picture1.clear();
    picture1.setBackColor(kBlack);
    s.mainTraceColor = kGreen;

    if (s.gridOn == 1) {
        picture1.setDrawColor(kGrey);
        for (int k = 1; k <= 9; ++k) picture1.drawLine(900, 500 * k + 100, 7910, 500 * k + 100);
        for (int k = 0; k <= 10; ++k) picture1.drawLine(700 * k + 900, 600, 700 * k + 900, 4595);
        picture1.setLineWidth(1);
        for (int k = 1; k <= 50; ++k) picture1.drawLine(140 * k + 900, 2660, 140 * k + 900, 2540);
        for (int k = 3; k <= 43; ++k) picture1.drawLine(4350, 100 * k + 302, 4450, 100 * k + 302);
        picture1.setLineWidth(1);
        picture1.setDrawColor(kBlack);
    }
}

void ComputeAcOffsets(ScopeState& s) {
    if (s.dcTrigger == 1) {
        s.acOffsetLeft = 0.0;
        s.acOffsetRight = 0.0;
    } else if (s.dcTrigger == 0) {
        // Starts at 1 and leaves frame 0 out; scaled by 5595/16384 rather than the trace's 1/3.
        int64_t sumL = 1;
        int64_t sumR = 1;
        for (int i = 1; i <= 4095; ++i) {
            sumL += s.leftTrace[i];
            sumR += s.rightTrace[i];
        }
        // DrawElement subtracts these, so each y gains gain × mean × 5595/16384. Any dcTrigger
        // other than 0 or 1 leaves the offsets as they were.
        s.acOffsetLeft = -(s.gainLeft * (static_cast<double>(sumL) / 4095.0 * 5595.0 / 16384.0));
        s.acOffsetRight = -(s.gainRight * (static_cast<double>(sumR) / 4095.0 * 5595.0 / 16384.0));
    }
}

namespace {

enum class Mode { XY, Dual, Left, Right };

// channelCode 2 is the L+R mode, whose sum the trigger search leaves in leftScan; any code other
// than 1 or 2 draws rightScan.
Mode DisplayMode(const ScopeState& s) {
    if (s.dualMode == 1) return s.xyMode == 1 ? Mode::XY : Mode::Dual;
    return (s.channelCode == 1 || s.channelCode == 2) ? Mode::Left : Mode::Right;
}

// Draws the element from frame p to p + 1. x0 and x1 are the time axis positions of the two
// frames; xyK is the vertical constant of the XY picture (free-running and triggered differ).
void DrawElement(const ScopeState& s, Surface& screen, Mode mode, int32_t p, double x0, double x1,
                 double xyK) {
    const int32_t q = p + 1;
    switch (mode) {
        // XY: the left trace drives x with 1.5 times its gain and the right trace drives y; x0 and
        // x1 are not used.
        case Mode::XY: {
            const double gl = s.gainLeft * 1.5;
            const double gr = s.gainRight;
            auto xy = [&](int32_t f) {
                return std::floor(3517.0 - gl * s.leftTrace[f] / 3.0) - 160.0 + 1050.0;
            };
            auto yy = [&](int32_t f) {
                return 5055.0 - std::floor(xyK - gr * s.rightTrace[f] / 3.0) - 210.0;
            };
            screen.drawLine(xy(p), yy(p), xy(q), yy(q), s.mainTraceColor);
            break;
        }
        // Dual reads the raw traces, not the scans, so the L+R sum never appears here; the right
        // trace takes traceColor.
        case Mode::Dual: {
            const double gl = s.gainLeft;
            const double gr = s.gainRight;
            auto yl = [&](int32_t f) {
                return std::floor(2798.0 - gl * s.leftTrace[f] / 3.0) + s.vPosLeft - s.acOffsetLeft;
            };
            auto yr = [&](int32_t f) {
                return std::floor(2798.0 - gr * s.rightTrace[f] / 3.0) + s.vPosRight -
                       s.acOffsetRight;
            };
            screen.drawLine(x0, yl(p), x1, yl(q), s.mainTraceColor);
            screen.drawLine(x0, yr(p), x1, yr(q), s.traceColor);
            break;
        }
        case Mode::Left: {
            const double g = s.gainLeft;
            auto y = [&](int32_t f) {
                return std::floor(2798.0 - s.leftScan[f] / 3.0 * g) + s.vPosLeft - s.acOffsetLeft;
            };
            screen.drawLine(x0, y(p), x1, y(q), s.mainTraceColor);
            break;
        }
        case Mode::Right: {
            const double g = s.gainRight;
            auto y = [&](int32_t f) {
                return std::floor(2798.0 - s.rightScan[f] / 3.0 * g) + s.vPosRight -
                       s.acOffsetRight;
            };
            screen.drawLine(x0, y(p), x1, y(q), s.mainTraceColor);
            break;
        }
    }
}

}  // namespace

void DrawTraces(ScopeState& s, Surface& picture1) {
    // Every element also reads frame p + 1; values from outside the record must not lead out of
    // the arrays.
    const int32_t first = std::max(s.sweepStart, 0);
    const int32_t last = std::min(s.sweepEnd, kSampleArraySize - 2);
    if (first > last) return;

    // traceColor is only seen as the right trace in Dual. Redraw sources 1 and 2 make both colours
    // yellow, and monoTraces then overrides both with white.
    s.traceColor = s.altTraceColor == 1 ? kGreen : kLightBlue;
    if (s.redrawSource == 1 || s.redrawSource == 2) {
        s.mainTraceColor = kYellow;
        s.traceColor = kYellow;
    }
    if (s.monoTraces == 1) {
        s.mainTraceColor = kWhite;
        s.traceColor = kWhite;
    }

    const Mode mode = DisplayMode(s);
    // With trigNotFound 1, or triggerOn neither 0 nor 1, no trace is drawn and only the marker
    // appears.
    const bool freeRunning = s.triggerOn == 0 && s.trigNotFound == 0;
    const bool triggered = s.triggerOn == 1 && s.trigNotFound == 0;
    const double zs = s.zoomScaled;
    const double h = s.hPosition;
    const int32_t start = s.sweepStart;

    bool marker = false;
    double markerY = 0.0;
    // The marker sits at the threshold on the trigger source's channel, centred on 2800 rather
    // than the traces' 2798.
    if (s.slopeTrigger == 1 && s.trigSourceRight == 0) {
        marker = true;
        markerY = std::floor(2800.0 - s.gainLeft * static_cast<double>(s.trigThreshold) / 3.0) +
                  s.vPosLeft;
    } else if (s.slopeTrigger == 1 && s.trigSourceRight == 1) {
        marker = true;
        markerY = std::floor(2800.0 - s.gainRight * static_cast<double>(s.trigThreshold) / 3.0) +
                  s.vPosRight;
    }

    for (int32_t p = first; p <= last; ++p) {
        if (freeRunning) {
            // Free-running x follows the frame number itself, not its place in the window.
            const double x0 = std::floor(zs * p * 0.91) + h + 900.0;
            const double x1 = std::floor(zs * (p + 1) * 0.91) + h + 900.0;
            DrawElement(s, picture1, mode, p, x0, x1, 2298.0);
        }
        if (marker) picture1.drawLine(900.0, markerY, 950.0, markerY, kRed);
        if (triggered) {
            // The gate is the unscaled x. For example zoomScaled 2, hPosition 0 and p − start 100
            // give a gate of 200, which is inside, and x0 = 182 + 900 = 1082. A gate of exactly 0
            // is excluded, so with hPosition 0 the frame at start is skipped.
            const double gate = std::floor(zs * (p - start) + h);
            if (0.0 < gate && gate < 8190.0) {
                const double x0 = std::floor(zs * (p - start) * 0.91) + h + 900.0;
                const double x1 = std::floor(zs * (p + 1 - start) * 0.91) + h + 900.0;
                DrawElement(s, picture1, mode, p, x0, x1, 2248.0);
            }
        }
    }
}
