/*
 * Computes the scope's per-channel readings from a captured trace of int32 samples: levels from
 * the trace's extremes, mean and RMS, frequency, period and duty from a Schmitt-trigger scan of
 * rising edges, and averaged 10-90 % edge times. Amplitudes come out divided by kFullScale and
 * times as frames over the frame rate; each is empty when the trace gives nothing to measure.
 * LastSweepChannel builds a ChannelBuffer from the scope state, Measure sends an item to its
 * function and turns amplitude items into volts when the channel has a sensitivity, and
 * MeasureUnit and MeasuredText give the matching unit and text.
 */
#include "analysis/Measurements.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>

#include "core/NumberStyle.h"

namespace {

struct Range {
    int32_t min = 0;
    int32_t max = 0;
    // Taken in double, so even INT32_MAX minus INT32_MIN does not overflow.
    double PeakToPeak() const { return static_cast<double>(max) - static_cast<double>(min); }
};

std::optional<Range> RangeOf(std::span<const int32_t> trace) {
    if (trace.empty()) return std::nullopt;
    auto [lo, hi] = std::minmax_element(trace.begin(), trace.end());
    return Range{*lo, *hi};
}

// Where the straight line from sample i-1 to sample i meets `level`, in frames.
double Crossing(size_t i, double prev, double x, double level) {
    // Callers only pass samples on opposite sides of the level, so x never equals prev; example: i
    // = 7, prev = 0, x = 10, level 5 gives 6.5.
    return static_cast<double>(i - 1) + (level - prev) / (x - prev);
}

// Rising crossings of the middle level, as a Schmitt trigger sees them: a crossing counts once
// the signal has gone on to the upper threshold, after having been below the lower one, so noise
// around the middle gives no extra edges. The edge's time is the last crossing of the middle
// before the upper threshold was reached.
struct Periods {
    int rises = 0;
    double firstRise = 0.0;
    double lastRise = 0.0;
    double highTime = 0.0;  // frames above the middle within the full periods
    // At least one full period between the first and the last counted rise.
    bool Whole() const { return rises >= 2 && lastRise > firstRise; }
};

Periods ScanPeriods(std::span<const int32_t> trace) {
    Periods p;
    const std::optional<Range> r = RangeOf(trace);
    // An empty or flat trace gives no rises, and so no figure.
    if (!r || r->PeakToPeak() <= 0) return p;
    // Example: a range of 0 to 1000 puts the middle at 500 and the thresholds at 600 and 400.
    const double mid = r->min + r->PeakToPeak() / 2;
    const double band = r->PeakToPeak() * 0.1;
    const double upper = mid + band;
    const double lower = mid - band;
    // Starting Unknown means a trace that opens high counts no rise until it has been below the
    // lower threshold.
    enum class State { Unknown, Low, High } state = State::Unknown;
    double upCross = 0.0;
    double downCross = 0.0;
    std::optional<double> fall;  // the fall after the last rise
    for (size_t i = 0; i < trace.size(); ++i) {
        const double x = trace[i];
        if (i > 0) {
            const double prev = trace[i - 1];
            // Every crossing of the middle overwrites the last, so when the upper threshold is
            // reached upCross holds the last crossing before it.
            if (prev < mid && x >= mid) upCross = Crossing(i, prev, x, mid);
            if (prev >= mid && x < mid) downCross = Crossing(i, prev, x, mid);
        }
        if (state != State::High && x >= upper) {
            // Only a rise from Low counts; the high time from the previous rise to the fall after
            // it is added only when this rise closes that period, so a high stretch after the last
            // rise stays out of the span duty divides by.
            if (state == State::Low) {
                if (p.rises == 0) p.firstRise = upCross;
                if (p.rises > 0 && fall) p.highTime += *fall - p.lastRise;
                p.lastRise = upCross;
                ++p.rises;
                fall.reset();
            }
            state = State::High;
        } else if (state != State::Low && x <= lower) {
            // A fall is only recorded after a counted rise, so a fall before the first rise adds
            // no high time.
            if (state == State::High && p.rises > 0) fall = downCross;
            state = State::Low;
        }
    }
    return p;
}

// Average 10-90 % transition time in frames, rising or falling. An edge counts only when the
// signal came from beyond its start level, so a partial edge at either end of the buffer is left
// out; the start is the last crossing of the start level before the end level is reached.
std::optional<double> EdgeFrames(std::span<const int32_t> trace, bool rising) {
    const std::optional<Range> r = RangeOf(trace);
    if (!r || r->PeakToPeak() <= 0) return std::nullopt;
    // Mirrored for falling edges, so one loop serves both.
    const double sign = rising ? 1.0 : -1.0;
    // Falling edges are measured on the negated trace, which turns the 90 % level into the start:
    // for a range of 0 to 1000, lo = -900 and hi = -100.
    const double lo = rising ? r->min + 0.1 * r->PeakToPeak() : -(r->min + 0.9 * r->PeakToPeak());
    const double hi = rising ? r->min + 0.9 * r->PeakToPeak() : -(r->min + 0.1 * r->PeakToPeak());
    bool armed = false;
    bool started = false;
    double start = 0.0;
    double total = 0.0;
    int edges = 0;
    for (size_t i = 0; i < trace.size(); ++i) {
        const double x = sign * trace[i];
        if (i > 0 && armed) {
            const double prev = sign * trace[i - 1];
            if (prev < lo && x >= lo) {
                start = Crossing(i, prev, x, lo);
                started = true;
            }
            if (prev < hi && x >= hi && started) {
                total += Crossing(i, prev, x, hi) - start;
                ++edges;
                armed = started = false;
            }
        }
        // A sample back beyond the start level re-arms and drops a started edge, so the edge's
        // start is its last crossing of the start level.
        if (x < lo) {
            armed = true;
            started = false;
        }
    }
    if (edges == 0) return std::nullopt;
    return total / edges;
}

}  // namespace

Measured MeasureMax(std::span<const int32_t> trace) {
    const std::optional<Range> r = RangeOf(trace);
    if (!r) return std::nullopt;
    // Readings are fractions of full scale.
    return r->max / kFullScale;
}

Measured MeasureMin(std::span<const int32_t> trace) {
    const std::optional<Range> r = RangeOf(trace);
    if (!r) return std::nullopt;
    return r->min / kFullScale;
}

Measured MeasurePeakToPeak(std::span<const int32_t> trace) {
    const std::optional<Range> r = RangeOf(trace);
    if (!r) return std::nullopt;
    return r->PeakToPeak() / kFullScale;
}

Measured MeasureMean(std::span<const int32_t> trace) {
    if (trace.empty()) return std::nullopt;
    double sum = 0.0;
    for (int32_t v : trace) sum += v;
    return sum / static_cast<double>(trace.size()) / kFullScale;
}

Measured MeasureRms(std::span<const int32_t> trace) {
    if (trace.empty()) return std::nullopt;
    double sum = 0.0;
    for (int32_t v : trace) sum += static_cast<double>(v) * v;
    return std::sqrt(sum / static_cast<double>(trace.size())) / kFullScale;
}

Measured MeasureAcRms(std::span<const int32_t> trace) {
    const Measured mean = MeasureMean(trace);
    if (!mean) return std::nullopt;
    // Two passes: the difference of squares would lose a small AC part under a large offset.
    const double m = *mean * kFullScale;
    double sum = 0.0;
    for (int32_t v : trace) sum += (v - m) * (v - m);
    return std::sqrt(sum / static_cast<double>(trace.size())) / kFullScale;
}

Measured MeasureFrequency(std::span<const int32_t> trace, double framesPerSecond) {
    const Periods p = ScanPeriods(trace);
    if (!p.Whole()) return std::nullopt;
    // Example: 5 rises spanning 400 frames are 4 periods, which at 48000 frames per second gives
    // 480 Hz.
    return (p.rises - 1) / (p.lastRise - p.firstRise) * framesPerSecond;
}

Measured MeasurePeriod(std::span<const int32_t> trace, double framesPerSecond) {
    const Periods p = ScanPeriods(trace);
    if (!p.Whole()) return std::nullopt;
    return (p.lastRise - p.firstRise) / (p.rises - 1) / framesPerSecond;
}

Measured MeasureDuty(std::span<const int32_t> trace) {
    const Periods p = ScanPeriods(trace);
    if (!p.Whole()) return std::nullopt;
    // Example: 200 frames high over a span of 400 gives 50 %.
    return 100.0 * p.highTime / (p.lastRise - p.firstRise);
}

Measured MeasureRiseTime(std::span<const int32_t> trace, double framesPerSecond) {
    const std::optional<double> frames = EdgeFrames(trace, true);
    if (!frames) return std::nullopt;
    return *frames / framesPerSecond;
}

Measured MeasureFallTime(std::span<const int32_t> trace, double framesPerSecond) {
    const std::optional<double> frames = EdgeFrames(trace, false);
    if (!frames) return std::nullopt;
    return *frames / framesPerSecond;
}

Measured MeasureCrestFactor(std::span<const int32_t> trace) {
    const std::optional<Range> r = RangeOf(trace);
    const Measured rms = MeasureRms(trace);
    if (!r || !rms || *rms <= 0) return std::nullopt;
    // The larger magnitude of the two extremes, so a negative peak counts as much as a positive
    // one.
    const double peak =
        std::max(std::abs(static_cast<double>(r->max)), std::abs(static_cast<double>(r->min)));
    return peak / kFullScale / *rms;
}

bool MeasureOverload(std::span<const int16_t> interleaved, int channel, int32_t frames) {
    // The count is capped at the buffer's stereo frames so the index stays in range; a negative
    // frame count reads nothing.
    const size_t count = std::min(static_cast<size_t>(std::max(frames, 0)), interleaved.size() / 2);
    for (size_t i = 0; i < count; ++i) {
        const int16_t v = interleaved[2 * i + static_cast<size_t>(channel)];
        if (v == INT16_MIN || v == INT16_MAX) return true;
    }
    return false;
}

Measured ToDbfs(Measured rmsFs) {
    if (!rmsFs || *rmsFs <= 0) return std::nullopt;
    // A sine's RMS is its peak over the square root of two.
    return 20.0 * std::log10(*rmsFs * std::numbers::sqrt2);
}


int32_t CapturedFrames(const ScopeState& s) {
    // Clamped so a negative byte count gives no frames and a large one no more frames than the
    // arrays hold.
    return std::clamp(s.bufferBytes / 4, 0, (kSampleArraySize - 1) / 2);
}

bool MeasuringInVolts(const ScopeState& s, int channel) {
    return s.volts.input[channel == 1 ? 1 : 0].has_value();
}

MeasuredLevel MeasureRmsLevel(const ChannelBuffer& b, VoltsUnit unit) {
    const Measured dbfs = ToDbfs(MeasureRms(b.trace));
    if (!b.sensitivity) return {dbfs, "dBFS"};
    // The level is given in dB, so plain volts are shown as dBV.
    if (unit == VoltsUnit::Volts) unit = VoltsUnit::Dbv;
    return {dbfs ? Measured(*dbfs + VoltsOffsetDb(unit, *b.sensitivity)) : std::nullopt,
            VoltsUnitName(unit)};
}

ChannelBuffer LastSweepChannel(const ScopeState& s, int channel) {
    ChannelBuffer b;
    b.channel = channel == 1 ? 1 : 0;
    b.frames = CapturedFrames(s);
    const SampleArray<int32_t>& trace = b.channel == 0 ? s.leftTrace : s.rightTrace;
    b.trace = std::span<const int32_t>(trace.data(), static_cast<size_t>(b.frames));
    // The whole interleaved buffer; MeasureOverload limits itself to b.frames.
    b.samples = std::span<const int16_t>(s.samples.data(), s.samples.size());
    b.sensitivity = s.volts.input[static_cast<size_t>(b.channel)];
    return b;
}

namespace {
bool IsAmplitude(MeasureItem item) {
    switch (item) {
        case MeasureItem::PeakToPeak:
        case MeasureItem::Max:
        case MeasureItem::Min:
        case MeasureItem::Rms:
        case MeasureItem::AcRms:
        case MeasureItem::Mean:
            return true;
        default:
            return false;
    }
}
}  // namespace

Measured Measure(MeasureItem item, const ChannelBuffer& b) {
    Measured v;
    switch (item) {
        case MeasureItem::Frequency:
            // Timing items and Overload return here as they are; only the amplitude items below
            // reach the conversion to volts.
            return MeasureFrequency(b.trace, kFramesPerSecond);
        case MeasureItem::Period:
            return MeasurePeriod(b.trace, kFramesPerSecond);
        case MeasureItem::Duty:
            return MeasureDuty(b.trace);
        case MeasureItem::RiseTime:
            return MeasureRiseTime(b.trace, kFramesPerSecond);
        case MeasureItem::FallTime:
            return MeasureFallTime(b.trace, kFramesPerSecond);
        case MeasureItem::CrestFactor:
            return MeasureCrestFactor(b.trace);
        case MeasureItem::Overload:
            return MeasureOverload(b.samples, b.channel, b.frames) ? 1.0 : 0.0;
        case MeasureItem::PeakToPeak:
            v = MeasurePeakToPeak(b.trace);
            break;
        case MeasureItem::Max:
            v = MeasureMax(b.trace);
            break;
        case MeasureItem::Min:
            v = MeasureMin(b.trace);
            break;
        case MeasureItem::Rms:
            v = MeasureRms(b.trace);
            break;
        case MeasureItem::AcRms:
            v = MeasureAcRms(b.trace);
            break;
        case MeasureItem::Mean:
            v = MeasureMean(b.trace);
            break;
    }
    if (v && b.sensitivity) return FullScaleToVolts(*v, *b.sensitivity);
    return v;
}

const char* MeasureUnit(MeasureItem item, const ChannelBuffer& b) {
    if (IsAmplitude(item)) return b.sensitivity ? "V" : "FS";
    switch (item) {
        case MeasureItem::Frequency:
            return "Hz";
        case MeasureItem::Period:
        case MeasureItem::RiseTime:
        case MeasureItem::FallTime:
            return "s";
        case MeasureItem::Duty:
            return "%";
        default:
            return "";
    }
}

std::string MeasuredText(Measured value, const char* unit) {
    // An empty or non-finite value shows kNoFigureText.
    if (!value || !std::isfinite(*value)) return kNoFigureText;
    double v = *value;
    if (std::strcmp(unit, "Hz") == 0) return FrequencyText(v);
    if (std::strcmp(unit, "%") == 0) return PercentText(v);
    // Any unit beginning with dB, such as dBFS or dBV.
    if (std::strncmp(unit, "dB", 2) == 0) return LevelText(v, unit);
    // Seconds and volts with an SI prefix; FS and ratios stay plain.
    if (std::strcmp(unit, "s") == 0 || std::strcmp(unit, "V") == 0) return PrefixedText(v, unit);
    // Full-scale figures and ratios get plain significant digits, with the unit appended only when
    // there is one.
    std::string out = SignificantText(v, kPrefixedDigits);
    if (*unit) out += std::string(" ") + unit;
    return out;
}
