#include "engine/Trigger.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/Rounding.h"

namespace {

// Frames 0 .. round((bufferBytes - 1) / 2) are walked, and each step also looks at the next
// frame; a loaded file may carry any length, so the walk stops where that look-ahead still fits.
int32_t WalkLastFrame(int32_t bufferBytes) {
    double last = RoundHalfEven((static_cast<double>(bufferBytes) - 1.0) / 2.0);
    return static_cast<int32_t>(std::min(last, static_cast<double>(kSampleArraySize - 2)));
}

struct ChannelWalk {
    const SampleArray<int32_t>& trace;
    SampleArray<float>& scan;
    int32_t& peakMax;
    int32_t& peakMin;
    int32_t& candidatePlus;
    int32_t& candidateMinus;
};

void Walk(ScopeState& s, const ChannelWalk& c, int32_t last, double window) {
    // The band limits are whole numbers; a damaged settings file must not overflow them.
    const double bandLow = static_cast<double>(
        SaturateTo<int32_t>(static_cast<double>(s.trigThreshold) - s.trigTolerance * 2.0));
    const double bandHigh = static_cast<double>(
        SaturateTo<int32_t>(s.trigTolerance * 2.0 + static_cast<double>(s.trigThreshold)));
    const bool peakMode = s.slopeTrigger == 0;
    const bool rising = s.slopeTrigger == 1 && s.peakPolarity == 1;
    const bool falling = s.slopeTrigger == 1 && s.peakPolarity == 0;

    for (int32_t i = 0; i <= last; ++i) {
        const int32_t v = c.trace[i];
        c.scan[i] = static_cast<float>(v);
        if (!(static_cast<double>(i) < window)) continue;
        if (v > c.peakMax) {
            c.peakMax = v;
            if (peakMode) {
                c.candidatePlus = i;
                s.trigNotFound = 0;
            }
        }
        if (v < c.peakMin) {
            c.peakMin = v;
            if (peakMode) {
                c.candidateMinus = i;
                s.trigNotFound = 0;
            }
        }
        if (rising || falling) {
            const double dv = v;
            const int32_t w = c.trace[i + 1];
            if (bandLow < dv && dv < bandHigh && (rising ? w > v : w < v)) {
                c.candidatePlus = i;
                c.candidateMinus = i;
                s.trigNotFound = 0;
            }
        }
    }
}

}  // namespace

void TriggerSearch(ScopeState& s) {
    s.trigNotFound = 1;
    const int32_t last = WalkLastFrame(s.bufferBytes);
    const double window = 8190.0 / (2.0 * static_cast<double>(s.zoom));

    Walk(s,
         {s.leftTrace, s.leftScan, s.peakMaxLeft, s.peakMinLeft, s.trigPosLeftPlus,
          s.trigPosLeftMinus},
         last, window);
    Walk(s,
         {s.rightTrace, s.rightScan, s.peakMaxRight, s.peakMinRight, s.trigPosRightPlus,
          s.trigPosRightMinus},
         last, window);

    // L+R: the drawn trace is the sum; its peak raises the left maximum, but no candidate and no
    // minimum comes from it.
    if (s.channelCode == 2) {
        for (int32_t i = 0; i <= last; ++i) {
            const int64_t sum = static_cast<int64_t>(s.leftTrace[i]) + s.rightTrace[i];
            s.leftScan[i] = static_cast<float>(sum);
            if (static_cast<double>(i) < window && sum > s.peakMaxLeft)
                s.peakMaxLeft = SaturateTo<int32_t>(static_cast<double>(sum));
        }
    }
}

void SetSweepWindow(ScopeState& s) {
    int64_t start = s.sweepStart;
    if (s.triggerOn == 0) start = 1;
    if (s.triggerOn == 1) {
        if (s.trigSourceRight == 0 && s.peakPolarity == 0) start = s.trigPosLeftPlus;
        if (s.trigSourceRight == 0 && s.peakPolarity == 1) start = s.trigPosLeftMinus;
        if (s.trigSourceRight == 1 && s.peakPolarity == 0) start = s.trigPosRightPlus;
        if (s.trigSourceRight == 1 && s.peakPolarity == 1) start = s.trigPosRightMinus;
        start += s.trigDelay;
    }
    start = std::clamp<int64_t>(start, 0, 8190);
    s.sweepStart = static_cast<int32_t>(start);

    // The delay lengthens the window also when the trigger is off.
    const double frames = std::floor(8190.0 / static_cast<double>(s.zoom));
    const double end = frames + static_cast<double>(start) + static_cast<double>(s.trigDelay);
    s.sweepEnd = end > 8190.0 ? 8190 : SaturateTo<int32_t>(end);
}

void ClearTriggerCandidates(ScopeState& s) {
    s.trigPosLeftPlus = 0;
    s.trigPosLeftMinus = 0;
    s.trigPosRightPlus = 0;
    s.trigPosRightMinus = 0;
}
