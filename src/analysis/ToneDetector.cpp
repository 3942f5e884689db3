#include "analysis/ToneDetector.h"

#include <cmath>
#include <numbers>

size_t WholePeriodLength(size_t available, double cyclesPerSample) {
    if (!(cyclesPerSample > 0.0) || available == 0) return 0;
    const double period = 1.0 / cyclesPerSample;
    const double periods = std::floor(static_cast<double>(available) / period);
    if (periods < 1.0) return 0;
    const double length = std::round(periods * period);
    // Rounding may land one past the end when the last period ends just short of it.
    return static_cast<size_t>(std::min(length, static_cast<double>(available)));
}

ToneFit FitTone(const float* x, size_t count, double cyclesPerSample, size_t stride,
                double overloadThreshold) {
    ToneFit fit;
    const size_t n = WholePeriodLength(count, cyclesPerSample);
    if (n < 3 || stride == 0) return fit;

    // Weighted normal equations for x ≈ a·cos + b·sin + c. The Hann weight tapers the ends, so
    // a harmonic or a length a fraction of a sample off a whole number of periods adds nearly
    // nothing; the constant column takes the DC offset out exactly.
    const double w0 = 2.0 * std::numbers::pi * cyclesPerSample;
    const double hann = 2.0 * std::numbers::pi / static_cast<double>(n);
    double scc = 0, sss = 0, scs = 0, sc = 0, ss = 0, s1 = 0, sxc = 0, sxs = 0, sx = 0;
    bool overload = false;
    for (size_t i = 0; i < n; ++i) {
        const double v = x[i * stride];
        if (std::fabs(v) >= overloadThreshold) overload = true;
        const double w = 0.5 - 0.5 * std::cos(hann * (static_cast<double>(i) + 0.5));
        const double c = std::cos(w0 * static_cast<double>(i));
        const double s = std::sin(w0 * static_cast<double>(i));
        scc += w * c * c;
        sss += w * s * s;
        scs += w * c * s;
        sc += w * c;
        ss += w * s;
        s1 += w;
        sxc += w * v * c;
        sxs += w * v * s;
        sx += w * v;
    }
    // Solve the symmetric 3×3 system by Cramer's rule.
    const double m[3][3] = {{scc, scs, sc}, {scs, sss, ss}, {sc, ss, s1}};
    const double r[3] = {sxc, sxs, sx};
    auto det3 = [](const double a[3][3]) {
        return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
               a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
               a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    };
    const double d = det3(m);
    if (!(std::fabs(d) > 1e-12 * s1 * s1 * s1)) return fit;
    double sol[3];
    for (int k = 0; k < 3; ++k) {
        double mk[3][3];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) mk[i][j] = (j == k) ? r[i] : m[i][j];
        sol[k] = det3(mk) / d;
    }
    // a·cos θ + b·sin θ = A·cos(θ + φ) with A·cos φ = a and A·sin φ = −b.
    fit.phasor = {sol[0], -sol[1]};
    fit.amplitude = std::abs(fit.phasor);
    fit.phase = std::arg(fit.phasor);
    fit.offset = sol[2];
    fit.overload = overload;
    fit.samplesUsed = n;
    fit.valid = true;
    return fit;
}

double PhasorGainDb(std::complex<double> ratio) {
    // Nothing at all came out: a finite floor, so the number can be written and read back.
    const double a = std::abs(ratio);
    return a > 1e-15 ? 20.0 * std::log10(a) : -300.0;
}

double PhasorPhaseDeg(std::complex<double> ratio) {
    return std::arg(ratio) * 180.0 / std::numbers::pi;
}
