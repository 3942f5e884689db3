#include "analysis/SpectrumReadouts.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Bins whose centres lie in [lowHz, highHz], kept inside 1 .. last - 1 (DC and Nyquist excluded).
struct BinRange {
    size_t first = 1;
    size_t last = 0;  // first > last when empty
};

BinRange Bins(size_t count, double binHz, double lowHz, double highHz) {
    BinRange r;
    if (count < 3) return r;
    double first = std::ceil(lowHz / binHz);
    double last = std::floor(highHz / binHz);
    r.first = static_cast<size_t>(std::clamp(first, 1.0, static_cast<double>(count - 2)));
    r.last = static_cast<size_t>(std::clamp(last, 0.0, static_cast<double>(count - 2)));
    return r;
}

// The magnitude of the window's transform at nu bins, for the ratio of two neighbouring bins.
double Magnitude(const SpectrumSettings& s, double nu) {
    return std::abs(WindowTransform(s.window, s.size, nu));
}

}  // namespace

double PeakFrequency(const std::vector<double>& power, const SpectrumSettings& settings,
                     double lowHz, double highHz) {
    double binHz = settings.sampleRate / static_cast<double>(settings.size);
    BinRange range = Bins(power.size(), binHz, lowHz, highHz);
    if (range.first > range.last) return 0;
    size_t peak = range.first;
    for (size_t k = range.first; k <= range.last; ++k)
        if (power[k] > power[peak]) peak = k;
    if (!(power[peak] > 0)) return 0;

    // The tone lies towards the larger neighbour, delta bins from the peak (0 to 1/2). The ratio
    // of the neighbour's magnitude to the peak's rises with delta as the window's transform
    // falls away from its centre: solve |W(1 - delta)| / |W(delta)| = ratio. Exact for an
    // isolated tone with any of the windows, where a parabola through the bins is off by up to a
    // few hundredths of a bin.
    int side = power[peak + 1] >= power[peak - 1] ? 1 : -1;
    double ratio = std::sqrt(power[peak + side] / power[peak]);
    auto shape = [&](double delta) {
        return Magnitude(settings, 1 - delta) / Magnitude(settings, delta);
    };
    double low = 0;
    double high = 0.5;
    if (ratio <= shape(low)) {
        high = 0;
    } else if (ratio < shape(high)) {
        for (int i = 0; i < 48; ++i) {
            double mid = (low + high) / 2;
            (shape(mid) < ratio ? low : high) = mid;
        }
    }
    double delta = (low + high) / 2;
    return (static_cast<double>(peak) + side * delta) * binHz;
}

namespace {

// The bins of a tone's main lobe (those less than the lobe's half width from it) and the share of
// the tone's power they hold at its offset from the bins.
struct Lobe {
    size_t first = 0;
    size_t last = 0;  // first > last when none
    double sum = 0;
    double share = 1;
    size_t Bins() const { return last >= first ? last - first + 1 : 0; }
};

Lobe LobeAt(const std::vector<double>& power, const SpectrumSettings& settings, double hz) {
    Lobe lobe;
    double at = hz * static_cast<double>(settings.size) / settings.sampleRate;
    int half = DescribeWindow(settings.window).lobeHalfWidth;
    double first = std::max(0.0, std::floor(at - half) + 1);
    double last = std::min(static_cast<double>(power.size()) - 1, std::ceil(at + half) - 1);
    if (last < first) return lobe;
    lobe.first = static_cast<size_t>(first);
    lobe.last = static_cast<size_t>(last);
    for (size_t k = lobe.first; k <= lobe.last; ++k) lobe.sum += power[k];
    double nearest = std::round(at);
    lobe.share = MainLobeFraction(settings.window, settings.size, at - nearest);
    return lobe;
}

// A lobe's bins inside the band.
size_t BinsWithin(const Lobe& lobe, size_t first, size_t last) {
    size_t from = std::max(lobe.first, first);
    size_t to = std::min(lobe.last, last);
    return lobe.Bins() > 0 && to >= from ? to - from + 1 : 0;
}

double SumWithin(const std::vector<double>& power, const Lobe& lobe, size_t first, size_t last) {
    double sum = 0;
    for (size_t k = std::max(lobe.first, first), to = std::min(lobe.last, last);
         lobe.Bins() > 0 && k <= to; ++k)
        sum += power[k];
    return sum;
}

}  // namespace

double TonePower(const std::vector<double>& power, const SpectrumSettings& settings, double hz) {
    Lobe lobe = LobeAt(power, settings, hz);
    return lobe.share > 0 ? lobe.sum / lobe.share : 0;
}

SpectrumReadouts MeasureSpectrum(const std::vector<double>& power,
                                 const SpectrumSettings& settings) {
    SpectrumReadouts r;
    double binHz = settings.sampleRate / static_cast<double>(settings.size);
    BinRange band =
        Bins(power.size(), binHz, SpectrumReadouts::kBandLowHz, SpectrumReadouts::kBandHighHz);
    if (band.first > band.last) return r;
    for (size_t k = band.first; k <= band.last; ++k) r.total += power[k];

    r.peakHz =
        PeakFrequency(power, settings, SpectrumReadouts::kBandLowHz, SpectrumReadouts::kBandHighHz);
    if (r.peakHz <= 0) return r;
    r.valid = true;

    int half = DescribeWindow(settings.window).lobeHalfWidth;
    // Lobes 2 * half bins apart or closer run into each other: the harmonics cannot be told apart.
    bool resolved = r.peakHz / binHz >= 2 * half;
    std::array<Lobe, SpectrumReadouts::kMaxHarmonic> lobes{};
    int count = 1;
    lobes[0] = LobeAt(power, settings, r.peakHz);
    for (int h = 1; h <= SpectrumReadouts::kMaxHarmonic; ++h) {
        double hz = h * r.peakHz;
        r.harmonicHz[h - 1] = hz;
        if (h == 1 || hz >= SpectrumReadouts::kBandHighHz || !resolved) continue;
        lobes[h - 1] = LobeAt(power, settings, hz);
        count = h;
    }
    r.harmonicCount = count - 1;

    // The noise per bin outside the lobes, less what the tones leak past their lobes; the same
    // noise lies under each lobe and is not the tone's, or a noisy signal's harmonics would read
    // the noise under them.
    size_t freeBins = band.last - band.first + 1;
    double freePower = r.total;
    for (int i = 0; i < count; ++i) {
        freeBins -= BinsWithin(lobes[i], band.first, band.last);
        freePower -= SumWithin(power, lobes[i], band.first, band.last);
        if (lobes[i].share > 0) freePower -= lobes[i].sum * (1 - lobes[i].share) / lobes[i].share;
    }
    r.noisePerBin = freeBins > 0 ? std::max(0.0, freePower) / static_cast<double>(freeBins) : 0;
    auto tone = [&](const Lobe& lobe) {
        double sum = lobe.sum - r.noisePerBin * static_cast<double>(lobe.Bins());
        return lobe.share > 0 ? std::max(0.0, sum) / lobe.share : 0;
    };
    r.fundamental = tone(lobes[0]);
    for (int i = 1; i < count; ++i) r.harmonics += tone(lobes[i]);

    double rest = std::max(0.0, r.total - r.fundamental);
    r.noise = std::max(0.0, rest - r.harmonics);
    r.thd = resolved && r.fundamental > 0 ? std::sqrt(r.harmonics / r.fundamental) : kNaN;
    r.thdn = r.total > 0 ? std::sqrt(rest / r.total) : kNaN;
    r.sinadDb = r.thdn > 0 ? -20 * std::log10(r.thdn) : kNaN;
    r.snrDb = resolved && r.noise > 0 ? 10 * std::log10(r.fundamental / r.noise) : kNaN;
    return r;
}

double PowerToDbfs(double power) {
    return 10 * std::log10(power) + 10 * std::log10(2.0);
}

double VoltsPerFullScale(double refPeakToPeak) {
    return 32768.0 * 2.0 * std::sqrt(2.0) / refPeakToPeak;
}

double PowerToDbv(double power, double refPeakToPeak) {
    return 10 * std::log10(power) + 20 * std::log10(VoltsPerFullScale(refPeakToPeak));
}
