#pragma once
// Plain measurements for the tests of what the generator plays: a radix-2 FFT, the amplitude of
// a bin, a fitted sine's amplitude and phase at a known frequency, and the analytic signal's
// instantaneous frequency. Slow and obvious on purpose: they are the yardstick.

#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <vector>

namespace probe {

inline void Fft(std::vector<std::complex<double>>& a, bool inverse = false) {
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const double ang = 2.0 * std::numbers::pi / static_cast<double>(len) * (inverse ? 1 : -1);
        for (size_t i = 0; i < n; i += len)
            for (size_t k = 0; k < len / 2; ++k) {
                const std::complex<double> w = std::polar(1.0, ang * static_cast<double>(k));
                const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
    }
    if (inverse)
        for (auto& x : a) x /= static_cast<double>(n);
}

// Peak amplitudes of the bins of a rectangular-window transform (exact for whole-bin tones).
inline std::vector<double> Amplitudes(const std::vector<double>& x) {
    std::vector<std::complex<double>> a(x.begin(), x.end());
    Fft(a);
    std::vector<double> amp(x.size() / 2 + 1);
    for (size_t k = 0; k < amp.size(); ++k)
        amp[k] = std::abs(a[k]) * (k == 0 ? 1.0 : 2.0) / static_cast<double>(x.size());
    return amp;
}

inline double Db(double ratio) {
    return 20.0 * std::log10(ratio);
}

// THD+N of a whole-bin tone at bin k: everything in [lo, hi] Hz but the tone, against the tone.
inline double ThdPlusNoiseDb(const std::vector<double>& x, size_t k, double rate, double lo,
                             double hi) {
    std::vector<double> amp = Amplitudes(x);
    const double binHz = rate / static_cast<double>(x.size());
    double rest = 0.0;
    for (size_t b = 1; b < amp.size(); ++b) {
        const double f = static_cast<double>(b) * binHz;
        if (b != k && f >= lo && f <= hi) rest += amp[b] * amp[b];
    }
    return 10.0 * std::log10(rest / (amp[k] * amp[k]));
}

struct Tone {
    double amplitude = 0.0;
    double phase = 0.0;  // radians, of a cosine at sample `start`
};

// The tone at `hz` in x[start, start + count), under a Hann window, which keeps harmonics and DC
// out when the window holds many periods. Its phase is that of a cosine at sample 0 of the record.
inline Tone FitTone(const std::vector<double>& x, size_t stride, size_t channel, size_t start,
                    size_t count, double hz, double rate) {
    std::complex<double> sum = 0.0;
    double wsum = 0.0;
    for (size_t i = 0; i < count; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * (i + 0.5) / count);
        const double ph = -2.0 * std::numbers::pi * hz * static_cast<double>(start + i) / rate;
        sum += w * x[(start + i) * stride + channel] * std::polar(1.0, ph);
        wsum += w;
    }
    return {2.0 * std::abs(sum) / wsum, std::arg(sum)};
}

// The frequency of the tone near `hz` from how its phase moves between two windows.
inline double MeasureFrequency(const std::vector<double>& x, size_t stride, size_t channel,
                               size_t window, double hz, double rate) {
    const size_t frames = x.size() / stride;
    const size_t late = frames - window;
    const Tone a = FitTone(x, stride, channel, 0, window, hz, rate);
    const Tone b = FitTone(x, stride, channel, late, window, hz, rate);
    // Against a tone of exactly hz both phases would agree; whole turns are unknowable, and the
    // caller keeps the error far below one turn over the record.
    double dphi = b.phase - a.phase;
    dphi = std::remainder(dphi, 2.0 * std::numbers::pi);
    return hz + dphi / (2.0 * std::numbers::pi * static_cast<double>(late) / rate);
}

// The instantaneous frequency of a one-channel record from its analytic signal.
inline std::vector<double> InstantaneousFrequency(const std::vector<double>& x, double rate) {
    size_t n = 1;
    while (n < x.size() * 2) n <<= 1;
    std::vector<std::complex<double>> a(n);
    for (size_t i = 0; i < x.size(); ++i) a[i] = x[i];
    Fft(a);
    for (size_t k = 1; k < n / 2; ++k) a[k] *= 2.0;
    for (size_t k = n / 2 + 1; k < n; ++k) a[k] = 0.0;
    Fft(a, true);
    std::vector<double> f(x.size() - 1);
    for (size_t i = 0; i + 1 < x.size(); ++i)
        f[i] = std::arg(a[i + 1] * std::conj(a[i])) * rate / (2.0 * std::numbers::pi);
    return f;
}

}  // namespace probe
