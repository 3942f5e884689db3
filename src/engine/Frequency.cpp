#include "engine/Frequency.h"

#include <cmath>
#include <cstdint>

#include "core/Rounding.h"
#include "core/TextForms.h"
#include "engine/AudioFFT.h"

namespace {

// Halve above 3000, then double below 2500: a channel settles with gain x pp in [2500, 5000).
void AutorangeChannel(float& gain, double pp, Caption& box) {
    if (static_cast<double>(gain) * pp > 3000 && gain > 0.01f) {
        gain = gain / 2;
        box.text = ScreenText(gain);
    }
    if (static_cast<double>(gain) * pp < 2500 && gain < 257) {
        gain = gain * 2;
        box.text = ScreenText(gain);
    }
}

// The timebase for a dominant frequency; 0 when the frequency leaves the zoom as it is.
float ZoomForFrequency(int32_t f) {
    struct Rung {
        int32_t from, to;
        float zoom;
    };
    static constexpr Rung kRungs[] = {
        {2, 19, 1},     {20, 99, 2.5f},  {100, 199, 5},     {200, 399, 10},
        {400, 969, 25}, {970, 1999, 50}, {2000, 4999, 100}, {5000, 21999, 250},
    };
    for (const Rung& r : kRungs)
        if (f >= r.from && f <= r.to) return r.zoom;
    return 0;
}

constexpr int32_t kCursorLineBottom = 5595;
constexpr int32_t kWindowFrames = 8160;
constexpr int32_t kFirstSearchBin = 10;
constexpr double kHzPerBin = 2.6916;

}  // namespace

void GainAutorange(ScopeState& s, PanelView& panel) {
    if (s.autorange != 1) return;
    AutorangeChannel(s.gainLeft,
                     static_cast<double>(s.peakMaxLeft) - static_cast<double>(s.peakMinLeft),
                     panel.Text20);
    AutorangeChannel(s.gainRight,
                     static_cast<double>(s.peakMaxRight) - static_cast<double>(s.peakMinRight),
                     panel.Text11);
}

std::optional<std::string> CursorReadoutText(const ScopeState& s, CursorProductOrder order) {
    double d = static_cast<double>(s.cursor1X) - static_cast<double>(s.cursor2X);
    double absD = std::fabs(d);
    double m = LeadingNumber(s.msPerDivText);
    const double perUnit = 1 / 0.92;

    if (s.cursorFormat != 0) {
        double t;
        double span;  // 5.57 x M x |d| / 0.92, in the order of the caller
        if (order == CursorProductOrder::Sweep) {
            t = ((m * (perUnit * d)) * 5.57) / 4105;
            span = ((m * absD) * perUnit) * 5.57;
        } else {
            t = (5.57 * (m * (d * perUnit))) / 4105;
            span = 5.57 * (m * (absD * perUnit));
        }
        if (std::fabs(t) < 1) return ScreenTextCut(span / 4.105, 6) + " us";
        return ScreenTextCut(span / 4105, 6) + " ms";
    }

    // Frequency: both callers form this one in the same order.
    if (d == 0) return std::nullopt;
    return ScreenTextCut(1000 / ((5.57 * (m * (perUnit * absD))) / 4105), 6) + " Hz";
}

void CursorStage(ScopeState& s, PanelView& panel, Surface& picture1) {
    if (s.cursorsOn == 0) {
        // The frequency stage fills it in. (assign, not = " ": GCC 12 warns falsely on that.)
        panel.Text15.text.assign(1, ' ');
        return;
    }
    if (s.cursorsOn != 1) return;
    picture1.drawLine(s.cursor1X, 0, s.cursor1X, kCursorLineBottom, kRed);
    picture1.drawLine(s.cursor2X, 0, s.cursor2X, kCursorLineBottom, kRed);
    if (auto text = CursorReadoutText(s, CursorProductOrder::Sweep)) panel.Text15.text = *text;
}

void FrequencyStage(ScopeState& s, PanelView& panel) {
    // A loaded file shorter than the window would give a frequency made partly of the older data
    // behind it: the read-out stays empty, and the zoom where it is, until a capture fills it.
    if (s.loadedFrames > 0 && s.loadedFrames < kWindowFrames) {
        s.dominantFrequency = 0;
        return;
    }
    // Left channel only, straight from samples. A windowed value beyond 16 bits (a sample near
    // full scale at the middle of the window) leaves the element as it was.
    for (int32_t n = 1; n <= kWindowFrames; ++n) {
        double product =
            static_cast<double>(s.samples[2 * n]) * static_cast<double>(s.fftWindow[2 * n]);
        if (auto value = TryRoundTo<int16_t>(product)) s.fftInput[n] = *value;
    }

    RunFFT(s.fftInput, s.fftReal);

    // The largest real part, not magnitude; with no positive bin the last bin stays.
    s.dominantFrequency = 0;
    for (int32_t k = kFirstSearchBin; k <= kWindowFrames; ++k) {
        if (s.fftReal[k] > static_cast<double>(s.dominantFrequency)) {
            if (auto peak = TryRoundTo<int32_t>(s.fftReal[k])) s.dominantFrequency = *peak;
            s.fftPeakBin = static_cast<int16_t>(k);
        }
    }
    s.dominantFrequency = RoundTo<int32_t>(s.fftPeakBin * kHzPerBin);

    if (s.cursorsOn == 0) panel.Text15.text = ScreenText(s.dominantFrequency) + " Hz";

    if (s.autorange == 1) {
        float zoom = ZoomForFrequency(s.dominantFrequency);
        if (zoom != 0) s.zoom = zoom;
        panel.Text19.text = ScreenText(s.zoom);
        s.zoomScaled = static_cast<float>(static_cast<double>(s.zoom) * 0.932);
    }
}
