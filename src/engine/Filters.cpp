#include "engine/Filters.h"

#include <algorithm>
#include <cstdint>

#include "core/Rounding.h"

namespace {

// The last output frame of a path: (bufferBytes - margin) / 2, rounded like every loop bound the
// sweep takes from bufferBytes. It is kept low enough that the frames a filter reads ahead
// (up to `lookAhead`) stay inside samples, whatever a loaded file set bufferBytes to.
int32_t LastFrame(const ScopeState& s, int margin, int lookAhead) {
    double last = RoundHalfEven((static_cast<double>(s.bufferBytes) - margin) / 2.0);
    int32_t limit = (kSampleArraySize - 2) / 2 - lookAhead;
    return static_cast<int32_t>(std::clamp(last, -1.0, static_cast<double>(limit)));
}

// Raw value of frame i of channel ch (0 left, 1 right) as a double.
inline double Raw(const ScopeState& s, int32_t i, int ch) {
    return static_cast<double>(s.samples[2 * i + ch]);
}

inline int32_t& TraceOf(ScopeState& s, int ch, int32_t i) {
    return ch == 0 ? s.leftTrace[i] : s.rightTrace[i];
}

void PlainPath(ScopeState& s) {
    int32_t last = LastFrame(s, 4, 0);
    for (int32_t i = 0; i <= last; ++i) {
        s.leftTrace[i] = s.samples[2 * i];
        s.rightTrace[i] = s.samples[2 * i + 1];
    }
}

void FilterLP2(ScopeState& s) {
    int32_t last = LastFrame(s, 4, 1);
    for (int32_t i = 0; i <= last; ++i)
        for (int ch = 0; ch < 2; ++ch)
            TraceOf(s, ch, i) = RoundTo<int32_t>(Raw(s, i, ch) / 2 + Raw(s, i + 1, ch) / 2);
}

void FilterHP2(ScopeState& s) {
    int32_t last = LastFrame(s, 24, 3);
    for (int32_t i = 0; i <= last; ++i)
        for (int ch = 0; ch < 2; ++ch) {
            int32_t a = RoundTo<int32_t>(Raw(s, i, ch) / 2 + Raw(s, i + 3, ch) / 2);
            TraceOf(s, ch, i) = s.samples[2 * i + ch] - a;
        }
}

void FilterLP4(ScopeState& s) {
    int32_t last = LastFrame(s, 28, 3);
    for (int32_t i = 0; i <= last; ++i)
        for (int ch = 0; ch < 2; ++ch)
            TraceOf(s, ch, i) = RoundTo<int32_t>(Raw(s, i, ch) / 4 + Raw(s, i + 1, ch) / 4 +
                                                 Raw(s, i + 2, ch) / 4 + Raw(s, i + 3, ch) / 4);
}

// Adds coef[k] x frame (i + k) for k in [from, to] to start, left to right.
double PartialSum(const ScopeState& s, int32_t i, int ch, const double* coef, int from, int to,
                  double start) {
    double sum = start;
    for (int k = from; k <= to; ++k) sum += coef[k] * Raw(s, i + k, ch);
    return sum;
}

// Index 0 unused: frame i itself does not take part in LP6.
constexpr double kLP6[15] = {0,     -0.0017, -0.003, -0.0076, 0.041,   0.095,  0.155,  0.195,
                             0.195, 0.155,   0.095,  0.041,   -0.0076, -0.003, -0.0017};

void FilterLP6(ScopeState& s) {
    int32_t last = LastFrame(s, 60, 14);
    for (int32_t i = 0; i <= last; ++i)
        for (int ch = 0; ch < 2; ++ch) {
            // The two halves are rounded separately; the display shows exactly that.
            int32_t p = RoundTo<int32_t>(PartialSum(s, i, ch, kLP6, 1, 8, 0.0));
            TraceOf(s, ch, i) = RoundTo<int32_t>(PartialSum(s, i, ch, kLP6, 9, 14, p));
        }
}

// Not quite symmetric: five pairs differ in their last digits, and the display keeps them so.
constexpr double kBP2[30] = {-0.000845, 0.000126,  0.0009138, 0.0007105, -0.002231, -0.009472,
                             -0.02058,  -0.03179,  -0.03629,  -0.02663,  0.001695,  0.04697,
                             0.1003,    0.1481,    0.1763,    0.1763,    0.1481,    0.1003,
                             0.04696,   0.001695,  -0.02663,  -0.03629,  -0.03179,  -0.0206,
                             -0.009472, -0.002232, 0.000711,  0.0009138, 0.0001261, -0.000845};

void FilterBP2(ScopeState& s) {
    int32_t last = LastFrame(s, 60, 29);
    for (int32_t i = 0; i <= last; ++i)
        for (int ch = 0; ch < 2; ++ch) {
            int32_t v = RoundTo<int32_t>(PartialSum(s, i, ch, kBP2, 0, 8, 0.0));
            v = RoundTo<int32_t>(PartialSum(s, i, ch, kBP2, 9, 15, v));
            v = RoundTo<int32_t>(PartialSum(s, i, ch, kBP2, 16, 22, v));
            TraceOf(s, ch, i) = RoundTo<int32_t>(PartialSum(s, i, ch, kBP2, 23, 29, v));
        }
}

constexpr double kAwtClip = 16380.0;

// One channel's new output at frame i > 3 (before clipping); index = 2i + ch.
double AwtStep(const ScopeState& s, int32_t index) {
    const auto& x = s.awtInput;
    const auto& y = s.awtOutput;
    double out = 0.3 * x[index] + 0 * x[index - 2] - 0.3 * x[index - 4] + 0 * x[index - 6];
    return out + 1.372107 * y[index - 2] - 0.442719 * y[index - 4] - 0 * y[index - 6];
}

void FilterAwt(ScopeState& s) {
    int32_t last = LastFrame(s, 230, 0);
    for (int32_t i = 0; i <= last; ++i) {
        int32_t l = 2 * i;
        int32_t r = l + 1;
        s.rightTrace[i] = 0;
        s.leftTrace[i] = 0;
        s.awtOutput[l] = 0;
        s.awtOutput[r] = 0;
        s.awtInput[l] = s.samples[l];
        s.awtInput[r] = s.samples[r];
        if (i < 4) {
            s.awtOutput[l] = s.awtInput[l];
            s.awtOutput[r] = s.awtInput[r];
        } else {
            s.awtOutput[l] = AwtStep(s, l);
            s.awtOutput[r] = AwtStep(s, r);
            // Clipped before it is fed back, so the recursion can never leave 16 bits.
            if (s.awtOutput[l] > kAwtClip) s.awtOutput[l] = kAwtClip;
            if (s.awtOutput[r] > kAwtClip) s.awtOutput[r] = kAwtClip;
            if (s.awtOutput[l] < -kAwtClip) s.awtOutput[l] = -kAwtClip;
            if (s.awtOutput[r] < -kAwtClip) s.awtOutput[r] = -kAwtClip;
        }
        s.awtSamples[l] = RoundTo<int16_t>(s.awtOutput[l]);
        s.awtSamples[r] = RoundTo<int16_t>(s.awtOutput[r]);
    }

    // The weighted frames replace the captured ones: the frequency read-out, snapshots and
    // saved files see them, and a redraw of the held buffer weights it again.
    int32_t lastWrite = std::min(LastFrame(s, 240, 0), last);
    for (int32_t b = 0; b <= lastWrite; ++b) {
        s.samples[2 * b] = s.awtSamples[2 * b];
        s.samples[2 * b + 1] = s.awtSamples[2 * b + 1];
        s.leftTrace[b] = s.samples[2 * b];
        s.rightTrace[b] = s.samples[2 * b + 1];
    }
}

}  // namespace

void ExtractChannels(ScopeState& s) {
    bool anyFilter = s.filterLP2 == 1 || s.filterHP2 == 1 || s.filterLP4 == 1 || s.filterLP6 == 1 ||
                     s.filterBP2 == 1 || s.filterAwt == 1;
    // The filter commands never reset filterOn, so it alone does not mean a filter is on.
    if (s.filterOn != 1 || !anyFilter) {
        PlainPath(s);
        return;
    }
    // Normally one flag is set; a settings file may set several, each then overwriting the last.
    if (s.filterLP2 == 1) FilterLP2(s);
    if (s.filterHP2 == 1) FilterHP2(s);
    if (s.filterLP4 == 1) FilterLP4(s);
    if (s.filterLP6 == 1) FilterLP6(s);
    if (s.filterBP2 == 1) FilterBP2(s);
    if (s.filterAwt == 1) FilterAwt(s);
}
