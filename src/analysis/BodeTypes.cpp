/*
 * Checks sweep settings, lays out the log-spaced sweep frequencies, and reads figures off a
 * finished sweep's points: unwrapped phase, interpolated response, half-power frequencies and
 * phase crossings. The readers share two helpers: LogF puts the points on a log10 frequency axis,
 * and CrossingHz finds where a curve crosses a level between two neighbours by bisecting a
 * polynomial through up to four points. InterpolateResponse and FindPhaseCrossings work on
 * UnwrappedPhase's output rather than the ±180° phases, so a wrap between neighbours is neither
 * interpolated across nor taken for a crossing. The point functions expect the points in rising
 * frequency.
 */
#include "analysis/BodeTypes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "core/NumberStyle.h"

std::string CheckBodeSettings(const BodeSettings& s) {
    // Each test is written negated so that a NaN, which fails every comparison, is rejected too.
    if (!(s.startHz >= kBodeMinHz && s.startHz <= kBodeMaxHz))
        return "The start frequency must lie between 1 Hz and 21 kHz.";
    if (!(s.stopHz >= kBodeMinHz && s.stopHz <= kBodeMaxHz))
        return "The stop frequency must lie between 1 Hz and 21 kHz.";
    if (!(s.stopHz > s.startHz)) return "The stop frequency must lie above the start frequency.";
    if (s.pointsPerDecade < kBodeMinPointsPerDecade || s.pointsPerDecade > kBodeMaxPointsPerDecade)
        return "The points per decade must lie between 1 and 100.";
    if (!(s.levelDbfs >= kBodeMinLevelDbfs && s.levelDbfs <= kBodeMaxLevelDbfs))
        return "The level must lie between -60 and 0 dBFS.";
    if (s.averages < 1 || s.averages > kBodeMaxAverages)
        return "The averages must lie between 1 and 16.";
    return {};
}

std::vector<double> BodeFrequencies(double startHz, double stopHz, int pointsPerDecade) {
    std::vector<double> f;
    // Empty for a start at or below zero (or NaN), a stop not above the start, or no points per
    // decade.
    if (!(startHz > 0.0) || !(stopHz > startHz) || pointsPerDecade < 1) return f;
    // Example: 20 Hz to 20 kHz at 10 per decade gives decades = 3 and steps = ceil(30 - 1e-9) =
    // 30, so 31 frequencies; the 1e-9 stops rounding just above 30 from adding a step.
    const double decades = std::log10(stopHz / startHz);
    // A span of whole decades gives exactly pointsPerDecade steps per decade.
    const int steps = std::max(1, static_cast<int>(std::ceil(decades * pointsPerDecade - 1e-9)));
    f.reserve(static_cast<size_t>(steps) + 1);
    for (int i = 0; i <= steps; ++i)
        f.push_back(startHz * std::pow(10.0, decades * static_cast<double>(i) / steps));
    // pow's rounding can leave the last value a hair off, so the stop is set exactly.
    f.back() = stopHz;
    return f;
}

std::vector<double> UnwrappedPhase(const std::vector<BodePoint>& points) {
    std::vector<double> out;
    out.reserve(points.size());
    for (const auto& p : points) {
        if (out.empty()) {
            out.push_back(p.phaseDeg);
            continue;
        }
        const double prev = out.back();
        // std::remainder gives the step within ±180°: prev 170, next -175 gives a step of 15, so
        // 185 is kept.
        out.push_back(prev + std::remainder(p.phaseDeg - prev, 360.0));
    }
    return out;
}

namespace {

// Lagrange polynomial through (xs, ys) at x.
double Lagrange(const double* xs, const double* ys, size_t n, double x) {
    // Sums each point's basis polynomial; the xs must differ, or a factor divides by zero.
    double sum = 0.0;
    for (size_t a = 0; a < n; ++a) {
        double p = ys[a];
        for (size_t b = 0; b < n; ++b)
            if (b != a) p *= (x - xs[b]) / (xs[a] - xs[b]);
        sum += p;
    }
    return sum;
}

// Where the curve through the points crosses `level` between points i and i + 1 (which bracket
// it), on log f: a cubic through the two and one neighbour each side where there is one, so a
// corner read at 10 points per decade lands within a fraction of a hertz; the bracket keeps the
// root between the two.
double CrossingHz(const std::vector<double>& logF, const std::vector<double>& y, size_t i,
                  double level) {
    // Example with 5 points: i = 2 takes points 1 to 4 (a cubic), i = 3 takes 2 to 4 (a
    // quadratic), and with only 2 points the fit is a straight line.
    const size_t lo = i > 0 ? i - 1 : i;
    const size_t hi = std::min(i + 2, y.size() - 1);
    const size_t n = hi - lo + 1;
    // The polynomial passes through the data, so f at logF[i] and logF[i + 1] is the two points'
    // own distance from the level, which the caller has bracketed.
    auto f = [&](double x) { return Lagrange(&logF[lo], &y[lo], n, x) - level; };
    double a = logF[i], b = logF[i + 1];
    double fa = f(a);
    // Sixty halvings shrink the bracket by 2^-60, below any step a double can resolve here; the
    // end whose sign matches fa moves, so the root stays inside.
    for (int k = 0; k < 60; ++k) {
        const double m = 0.5 * (a + b);
        const double fm = f(m);
        if ((fm > 0) == (fa > 0)) {
            a = m;
            fa = fm;
        } else {
            b = m;
        }
    }
    return std::pow(10.0, 0.5 * (a + b));
}

std::vector<double> LogF(const std::vector<BodePoint>& points) {
    std::vector<double> x;
    x.reserve(points.size());
    for (const auto& p : points) x.push_back(std::log10(p.hz));
    return x;
}

}  // namespace

std::optional<GainPhase> InterpolateResponse(const std::vector<BodePoint>& points, double hz) {
    if (points.empty()) return std::nullopt;
    const auto phase = UnwrappedPhase(points);
    if (hz <= points.front().hz) return GainPhase{points.front().gainDb, phase.front()};
    if (hz >= points.back().hz) return GainPhase{points.back().gainDb, phase.back()};
    size_t i = 0;
    while (points[i + 1].hz < hz) ++i;
    // t is the position on log f: halfway between 100 and 1000 Hz, 316.2 Hz gives t = 0.5.
    const double t = std::log(hz / points[i].hz) / std::log(points[i + 1].hz / points[i].hz);
    return GainPhase{points[i].gainDb + t * (points[i + 1].gainDb - points[i].gainDb),
                     phase[i] + t * (phase[i + 1] - phase[i])};
}

std::optional<HalfPower> FindHalfPower(const std::vector<BodePoint>& points,
                                       std::optional<double> refHz) {
    if (points.size() < 2) return std::nullopt;
    HalfPower hp;
    size_t ref = 0;
    hp.referenceHz = refHz;
    if (refHz) {
        // At least two points, so at always holds a value; ref becomes the last point at or below
        // refHz (0 when refHz lies below the sweep), where both searches start.
        const auto at = InterpolateResponse(points, *refHz);
        hp.referenceGainDb = at->gainDb;
        while (ref + 1 < points.size() && points[ref + 1].hz <= *refHz) ++ref;
    } else {
        // The pass band: a sweep may start far down a skirt, where 3 dB below means nothing.
        for (size_t i = 1; i < points.size(); ++i)
            if (points[i].gainDb > points[ref].gainDb) ref = i;
        hp.referenceGainDb = points[ref].gainDb;
    }
    // Example: a highest gain of 6.02 dB puts the level at 3.0097 dB.
    const double level = hp.referenceGainDb - kHalfPowerDb;
    const auto x = LogF(points);
    std::vector<double> g;
    for (const auto& p : points) g.push_back(p.gainDb);
    // Upward from the reference: the first pair that brackets the level.
    for (size_t i = ref; i + 1 < points.size(); ++i) {
        // A product of zero takes a point lying exactly on the level; a flat pair is skipped, as
        // bisection would have no sign change in it.
        if ((g[i] - level) * (g[i + 1] - level) <= 0.0 && g[i] != g[i + 1]) {
            hp.upperHz = CrossingHz(x, g, i, level);
            break;
        }
    }
    // i runs from ref - 1 down to 0, so the first bracketing pair found is the nearest below the
    // reference; none is tried when ref is 0.
    for (size_t i = ref; i-- > 0;) {
        if ((g[i] - level) * (g[i + 1] - level) <= 0.0 && g[i] != g[i + 1]) {
            hp.lowerHz = CrossingHz(x, g, i, level);
            break;
        }
    }
    return hp;
}

std::string HalfPowerLabel(const HalfPower& hp) {
    return std::string("−3.01 dB re ") + (hp.referenceHz ? FrequencyText(*hp.referenceHz) : "max") +
           " " + LevelText(hp.referenceGainDb, "dB");
}

std::vector<double> FindPhaseCrossings(const std::vector<BodePoint>& points, double phaseDeg) {
    std::vector<double> out;
    if (points.size() < 2) return out;
    const auto x = LogF(points);
    const auto ph = UnwrappedPhase(points);
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const double a = ph[i] - phaseDeg, b = ph[i + 1] - phaseDeg;
        // A point exactly on the level is taken as it stands, while the strict sign test on the
        // pair keeps it from counting again as the next pair's end.
        if (a == 0.0) {
            out.push_back(points[i].hz);
        } else if (a * b < 0.0) {
            out.push_back(CrossingHz(x, ph, i, phaseDeg));
        }
    }
    // The loop tests only the lower point of each pair, so the last point is checked here.
    if (ph.back() == phaseDeg) out.push_back(points.back().hz);
    return out;
}
