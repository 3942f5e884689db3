/*
 * Maps frequencies to display columns on a linear or logarithmic axis, turns power bins into
 * per-column dB levels, colours the waterfall and writes spectra as CSV. LevelOffsetDb gives the
 * dB that levels() and SpectrumCsv() add to 10 log10(power), and both also add the window's ENBW.
 * SpectrumColumns::configure() works out, once per axis and settings, which bins each column
 * reads; levels() then only looks them up.
 */
#include "analysis/SpectrumDisplay.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "analysis/SpectrumReadouts.h"
#include "analysis/SpectrumWindow.h"

double SpectrumAxis::HzAt(double x) const {
    // t is the fraction of the width; with 20 to 20000 Hz over 1000 columns, x = 500 gives 20 *
    // sqrt(1000) ≈ 632 Hz on a log axis and 10010 Hz on a linear one.
    double t = x / columns;
    if (logarithmic) return lowHz * std::pow(highHz / lowHz, t);
    return lowHz + (highHz - lowHz) * t;
}

double SpectrumAxis::XOf(double hz) const {
    if (logarithmic) {
        // Zero or negative Hz has no place on a log axis; -1e9 lies far left of every column.
        if (hz <= 0) return -1e9;
        return columns * std::log(hz / lowHz) / std::log(highHz / lowHz);
    }
    return columns * (hz - lowHz) / (highHz - lowHz);
}

double LevelOffsetDb(std::optional<double> sensitivity, VoltsUnit unit) {
    // About 3.01 dB: a full-scale sine has mean-square power 0.5, so it then reads 0 dBFS.
    const double dbfs = 10 * std::log10(2.0);
    return sensitivity ? dbfs + VoltsOffsetDb(unit, *sensitivity) : dbfs;
}

void SpectrumColumns::configure(const SpectrumAxis& axis, const SpectrumSettings& settings) {
    axis_ = axis;
    // At least one column, so the span array is never empty.
    axis_.columns = std::max(1, axis.columns);
    enbw_ = DescribeWindow(settings.window).enbwBins;
    spans_.assign(static_cast<size_t>(axis_.columns), {});
    double binHz = settings.sampleRate / static_cast<double>(settings.size);
    double lastBin = static_cast<double>(settings.size / 2);
    for (int c = 0; c < axis_.columns; ++c) {
        Span& s = spans_[static_cast<size_t>(c)];
        // The bins whose centres fall inside the column.
        double from = std::ceil(axis_.HzAt(c) / binHz);
        // The small epsilon leaves a bin centred exactly on the right edge to the next column.
        // With 44100/16384 ≈ 2.69 Hz bins, a 100 to 110 Hz column takes bins 38 to 40.
        double to = std::floor(axis_.HzAt(c + 1) / binHz - 1e-9);
        from = std::clamp(from, 0.0, lastBin);
        to = std::clamp(to, 0.0, lastBin);
        if (to >= from) {
            s.first = static_cast<uint32_t>(from);
            s.last = static_cast<uint32_t>(to);
        } else {
            // No bin centre inside (a column narrower than a bin): interpolate at the column's
            // centre. Clamping to lastBin - 1 keeps last within range; at = 12.3 reads bins 12 and
            // 13 with weight 0.3.
            double at = std::clamp(axis_.HzAt(c + 0.5) / binHz, 0.0, lastBin - 1);
            s.first = static_cast<uint32_t>(std::floor(at));
            s.last = s.first + 1;
            s.weight = static_cast<float>(at - s.first);
            s.interpolate = true;
        }
    }
}

void SpectrumColumns::levels(const std::vector<double>& power, double offsetDb, float* out) const {
    // A tone's power is spread over its main lobe; adding the ENBW in dB makes a tone centred on a
    // bin read its own level at that bin.
    double offset = offsetDb + 10 * std::log10(enbw_);
    size_t n = spans_.size();
    for (size_t c = 0; c < n; ++c) {
        const Span& s = spans_[c];
        double p = 0;
        // A span beyond this power vector (other settings) reads the floor.
        if (s.last >= power.size()) {
            p = 0;
        } else if (s.interpolate) {
            p = power[s.first] + s.weight * (power[s.last] - power[s.first]);
        } else {
            // The largest bin, so a narrow tone among many bins in one column is not lost.
            for (uint32_t k = s.first; k <= s.last; ++k) p = std::max(p, power[k]);
        }
        // Zero power reads the floor, and no level goes below it.
        out[c] =
            p > 0 ? std::max(kFloorDb, static_cast<float>(10 * std::log10(p) + offset)) : kFloorDb;
    }
}

Color WaterfallColor(double t) {
    t = std::clamp(t, 0.0, 1.0);
    // A polynomial fit of a perceptually uniform map (dark blue, teal, green, yellow).
    static constexpr double kR[] = {0.2777273272234177, 0.1050930431085774, -0.3308618287255563,
                                    -4.634230498983486, 6.228269936347081,  4.776384997670288,
                                    -5.435455855934631};
    static constexpr double kG[] = {0.005407344544966578, 1.404613529898575, 0.214847559468213,
                                    -5.799100973351585,   14.17993336680509, -13.74514537774601,
                                    4.645852612178535};
    static constexpr double kB[] = {0.3340998053353061, 1.384590162594685, 0.09509516302823659,
                                    -19.33244095627987, 56.69055260068105, -65.35303263337234,
                                    26.3124352495832};
    auto poly = [t](const double* c) {
        // Horner evaluation of a degree-6 polynomial, clamped to 0..1 and scaled to 0..255.
        double v = c[6];
        for (int i = 5; i >= 0; --i) v = v * t + c[i];
        return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
    };
    // Red in the low byte, green in the next, blue in the third.
    return poly(kR) | poly(kG) << 8 | poly(kB) << 16;
}

std::string SpectrumCsv(const std::vector<double>& left, const std::vector<double>* right,
                        const SpectrumSettings& settings, double offsetDb) {
    double offset = offsetDb + 10 * std::log10(DescribeWindow(settings.window).enbwBins);
    double binHz = settings.sampleRate / static_cast<double>(settings.size);
    auto db = [&](double p) {
        return p > 0 ? 10 * std::log10(p) + offset : SpectrumColumns::kFloorDb;
    };
    std::string out;
    out.reserve(left.size() * (right ? 28 : 20));
    // to_chars: the point whatever the user's locale.
    char line[96];
    auto put = [&](char* at, double v, int decimals) {
        return std::to_chars(at, line + sizeof line, v, std::chars_format::fixed, decimals).ptr;
    };
    for (size_t k = 0; k < left.size(); ++k) {
        char* at = put(line, static_cast<double>(k) * binHz, 3);
        *at++ = ',';
        at = put(at, db(left[k]), 2);
        // A shorter right vector leaves the remaining lines with two fields.
        if (right && k < right->size()) {
            *at++ = ',';
            at = put(at, db((*right)[k]), 2);
        }
        *at++ = '\n';
        out.append(line, at);
    }
    return out;
}
