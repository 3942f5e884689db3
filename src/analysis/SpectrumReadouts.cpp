#include "analysis/SpectrumReadouts.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// A bin this many times (20 dB) above the noise per bin and above what the fundamental and its
// nearest harmonic leak into it belongs to another tone. Noise alone reaches it once in e^100.
constexpr double kLoud = 100;
// The noise under a lobe is taken from this many bins on each side of it.
constexpr size_t kNearBins = 24;
// Each round of the floor removes what the round before found loud; a few rounds settle it.
constexpr int kFloorRounds = 6;
// Below this (-197 dBFS) a bin holds rounding, not signal.
constexpr double kLeastPower = 1e-20;

// Bins whose centres lie in [lowHz, highHz], kept inside 1 .. last - 1 (DC and Nyquist excluded).
struct BinRange {
    size_t first = 1;
    size_t last = 0;  // first > last when empty
    bool Holds(size_t k) const { return k >= first && k <= last; }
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

double BinHz(const SpectrumSettings& s) {
    return s.sampleRate / static_cast<double>(s.size);
}

}  // namespace

namespace {

// The lowest fundamental, in bins, whose 2nd harmonic the window tells from it: the harmonic's
// main lobe holds none of the fundamental's beyond -80 dB (the Hann window's slow skirt puts that
// 15 bins out), and shares at most the fundamental's last bin where that bin holds no more than
// -30 dB of the harmonic. The rectangular window is only for tones that fit the frame and leak
// nothing: its lobes need only part. Worked out once per window.
double LowestToneBins(SpectrumWindow window) {
    static const std::array<double, 4> table = [] {
        std::array<double, 4> bins{};
        constexpr size_t kShapeSize = 65536;  // the transform's shape near the tone, at any size
        for (SpectrumWindow w : {SpectrumWindow::Rectangular, SpectrumWindow::Hann,
                                 SpectrumWindow::BlackmanHarris, SpectrumWindow::FlatTop}) {
            const int half = DescribeWindow(w).lobeHalfWidth;
            const double peak = std::norm(WindowTransform(w, kShapeSize, 0));
            auto relative = [&](double nu) {
                return std::norm(WindowTransform(w, kShapeSize, nu)) / peak;
            };
            double lowest = relative(half - 1) < 1e-3 ? 2 * half - 1 : 2 * half;
            if (w != SpectrumWindow::Rectangular) {
                double skirt = 0;
                for (double nu = half; nu < 100; nu += 0.05)
                    if (relative(nu) > 1e-8) skirt = nu;
                lowest = std::max(lowest, std::ceil(skirt + half));
            }
            bins[static_cast<size_t>(w)] = lowest;
        }
        return bins;
    }();
    return table[static_cast<size_t>(window)];
}

}  // namespace

double LowestToneHz(const SpectrumSettings& settings) {
    return std::max(SpectrumReadouts::kBandLowHz,
                    LowestToneBins(settings.window) * BinHz(settings));
}

double PeakFrequency(const std::vector<double>& power, const SpectrumSettings& settings,
                     double lowHz, double highHz) {
    double binHz = BinHz(settings);
    if (power.size() < 3) return 0;
    // The bins just outside the range as well: a tone at 20 Hz peaks in the bin below it.
    double from = std::max(1.0, std::floor(lowHz / binHz));
    double to = std::min(static_cast<double>(power.size()) - 2, std::ceil(highHz / binHz));
    if (from > to) return 0;
    size_t peak = static_cast<size_t>(from);
    for (size_t k = peak, last = static_cast<size_t>(to); k <= last; ++k)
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
    size_t bins = 0;  // of first .. last, those summed
};

Lobe LobeAt(const std::vector<double>& power, const SpectrumSettings& settings, double hz) {
    Lobe lobe;
    double at = hz / BinHz(settings);
    int half = DescribeWindow(settings.window).lobeHalfWidth;
    double first = std::max(0.0, std::floor(at - half) + 1);
    double last = std::min(static_cast<double>(power.size()) - 1, std::ceil(at + half) - 1);
    if (last < first) return lobe;
    lobe.first = static_cast<size_t>(first);
    lobe.last = static_cast<size_t>(last);
    for (size_t k = lobe.first; k <= lobe.last; ++k) lobe.sum += power[k];
    lobe.bins = lobe.last - lobe.first + 1;
    double nearest = std::round(at);
    lobe.share = MainLobeFraction(settings.window, settings.size, at - nearest);
    return lobe;
}

// The fundamental, f1 bins up, and the harmonics THD counts. A bin less than the main lobe's half
// width from one of them is that one's; where two lobes meet, the lower harmonic's (it is the
// stronger, and the bins lie at the far edge of the higher one's lobe).
struct Family {
    double f1 = 0;
    double half = 1;
    int count = 0;  // harmonics 1 .. count, 0 without a fundamental

    int At(size_t k) const {
        if (count == 0) return 0;
        const double x = static_cast<double>(k);
        const double below = std::floor(x / f1);
        for (double h : {below, below + 1})
            if (h >= 1 && h <= count && std::fabs(x - h * f1) < half) return static_cast<int>(h);
        return 0;
    }
};

// The harmonics counted in THD, the fundamental as 1: those up to the band's top (a harmonic a
// hundredth of a bin above it is at it), and no more than kMaxCountedHarmonic.
int HarmonicsInBand(double peakHz, double binHz) {
    const double top = SpectrumReadouts::kBandHighHz + 0.01 * binHz;
    return static_cast<int>(
        std::clamp(std::floor(top / peakHz), 1.0, double{SpectrumReadouts::kMaxCountedHarmonic}));
}

// What the bins are, for the noise estimates.
enum BinMark : uint8_t {
    kFamilyBin = 1,  // in the main lobe of the fundamental or a harmonic
    kOtherBin = 2,   // in the main lobe of another tone
    kLoudBin = 4,    // another tone's: its lobe is marked
    // Above the floor, but no more than the family leaks there: in the band's floor (whose sum
    // has the family's leakage taken out), not in the noise near a lobe.
    kSkirtBin = 8,
};
constexpr uint8_t kToneBin = kFamilyBin | kOtherBin;

class Analysis {
  public:
    Analysis(const std::vector<double>& power, const SpectrumSettings& settings, double peakHz)
        : power_(power),
          settings_(settings),
          binHz_(BinHz(settings)),
          half_(DescribeWindow(settings.window).lobeHalfWidth),
          norm_(static_cast<double>(settings.size) * static_cast<double>(settings.size) *
                DescribeWindow(settings.window).noiseGain),
          mask_(power.size(), 0) {
        if (peakHz > 0 && power.size() >= 3) {
            family_.f1 = peakHz / binHz_;
            family_.half = half_;
            family_.count = HarmonicsInBand(peakHz, binHz_);
        }
        for (size_t k = 0; k < power.size(); ++k)
            if (family_.At(k) != 0) mask_[k] = kFamilyBin;
        if (family_.count > 0) {
            const Lobe lobe = ToneLobe(1);
            p1_ = lobe.share > 0 ? lobe.sum / lobe.share : 0;
        }
    }

    const Family& family() const { return family_; }

    // Harmonic h's main lobe, without bins a lower harmonic holds.
    Lobe ToneLobe(int h) const {
        Lobe lobe = LobeAt(power_, settings_, h * family_.f1 * binHz_);
        lobe.sum = 0;
        lobe.bins = 0;
        for (size_t k = lobe.first; lobe.last >= lobe.first && k <= lobe.last; ++k)
            if (family_.At(k) == h) lobe.sum += power_[k], ++lobe.bins;
        return lobe;
    }

    // The noise per bin in the band: the mean of the bins outside every tone's main lobe, less
    // what the fundamental and its harmonics leak beyond theirs. Other tones are found in rounds:
    // each round's floor shows louder bins the next round takes out.
    double Floor(const BinRange& band) {
        double leaked = 0;
        for (int h = 1; h <= family_.count; ++h) {
            Lobe lobe = ToneLobe(h);
            if (lobe.share > 0) leaked += lobe.sum * (1 - lobe.share) / lobe.share;
        }
        double floor = MeanOutsideTones(band, leaked);
        for (int round = 0; round < kFloorRounds; ++round) {
            if (!MarkLoudBins(floor)) break;
            const double lower = MeanOutsideTones(band, leaked);
            const bool settled = lower >= floor * 0.99;
            floor = lower;
            if (settled) break;
        }
        return floor;
    }

    // The mean power per bin near a lobe (kNearBins on each side), outside every tone's lobe;
    // `fallback` where no such bin is near.
    double NoiseNear(const Lobe& lobe, double fallback) const {
        const size_t last = power_.size() - 2;
        const size_t from =
            std::max<size_t>(1, lobe.first > kNearBins ? lobe.first - kNearBins : 1);
        const size_t to = std::min(last, lobe.last + kNearBins);
        double sum = 0;
        size_t count = 0;
        // Bins the family's leakage rules are no noise: near the fundamental they are its own
        // power, which its lobe's share puts back.
        for (size_t k = from; k <= to; ++k)
            if ((mask_[k] & (kToneBin | kSkirtBin)) == 0) sum += power_[k], ++count;
        return count > 0 ? sum / static_cast<double>(count) : fallback;
    }

    // A tone's power: its lobe's sum less `noise` per bin, restored by the lobe's share; 0 where
    // the noise is all the lobe holds.
    static double TonePower(const Lobe& lobe, double noise) {
        if (lobe.bins == 0 || !(lobe.share > 0)) return 0;
        return std::max(0.0, lobe.sum - noise * static_cast<double>(lobe.bins)) / lobe.share;
    }

    // Pt: the band's bins, the fundamental's and the counted harmonics' main lobes whole (all of
    // them lie in the band), so a tone at an edge of the band is not cut in two.
    double BandTotal(const BinRange& band) const {
        double total = 0;
        for (size_t k = 1; k + 1 < power_.size(); ++k)
            if (family_.At(k) != 0 || band.Holds(k)) total += power_[k];
        return total;
    }

  private:
    double MeanOutsideTones(const BinRange& band, double leaked) const {
        double sum = 0;
        size_t count = 0;
        for (size_t k = band.first; k <= band.last; ++k)
            if ((mask_[k] & kToneBin) == 0) sum += power_[k], ++count;
        return count > 0 ? std::max(0.0, sum - leaked) / static_cast<double>(count) : 0;
    }

    // What the fundamental and the harmonic nearest to bin k put into it beyond their lobes.
    double FamilyLeakage(size_t k) const {
        if (family_.count == 0) return 0;
        const double x = static_cast<double>(k);
        auto share = [&](double nu) {
            return std::norm(WindowTransform(settings_.window, settings_.size, nu)) / norm_;
        };
        double leak = p1_ * share(x - family_.f1);
        const int h = static_cast<int>(
            std::clamp(std::round(x / family_.f1), 1.0, static_cast<double>(family_.count)));
        if (h > 1) {
            // The lobe's plain sum: a harmonic's share of its own lobe is close enough to 1 here.
            double sum = 0;
            const double at = h * family_.f1;
            const size_t from = static_cast<size_t>(std::max(1.0, std::ceil(at - half_)));
            for (size_t i = from; i + 1 < power_.size() && i < at + half_; ++i)
                if (family_.At(i) == h) sum += power_[i];
            leak += sum * share(x - at);
        }
        return leak;
    }

    // Marks the lobes of the bins that stand kLoud above `floor` and the family's leakage; each
    // bin's leakage is worked out once. True when a bin was newly marked.
    bool MarkLoudBins(double floor) {
        bool marked = false;
        const size_t last = power_.size() - 2;
        for (size_t j = 1; j <= last; ++j) {
            const double p = power_[j];
            if ((mask_[j] & (kFamilyBin | kLoudBin | kSkirtBin)) != 0) continue;
            if (!(p > kLoud * floor) || p < kLeastPower) continue;
            if (!(p > kLoud * FamilyLeakage(j))) {
                mask_[j] |= kSkirtBin;
                continue;
            }
            mask_[j] |= kLoudBin;
            const size_t from = j > static_cast<size_t>(half_) ? j - half_ : 1;
            for (size_t k = std::max<size_t>(from, 1); k <= std::min(last, j + half_); ++k)
                if ((mask_[k] & kFamilyBin) == 0) mask_[k] |= kOtherBin;
            marked = true;
        }
        return marked;
    }

    const std::vector<double>& power_;
    const SpectrumSettings& settings_;
    double binHz_;
    int half_;
    double norm_;  // n^2 x the window's noise gain: a tone's share in a bin is |W|^2 / norm_
    std::vector<uint8_t> mask_;
    Family family_;
    double p1_ = 0;  // the fundamental's power with the noise under it, for its leakage
};

}  // namespace

double TonePower(const std::vector<double>& power, const SpectrumSettings& settings, double hz) {
    Lobe lobe = LobeAt(power, settings, hz);
    return lobe.share > 0 ? lobe.sum / lobe.share : 0;
}

SpectrumReadouts MeasureSpectrum(const std::vector<double>& power,
                                 const SpectrumSettings& settings) {
    SpectrumReadouts r;
    const double binHz = BinHz(settings);
    const BinRange band =
        Bins(power.size(), binHz, SpectrumReadouts::kBandLowHz, SpectrumReadouts::kBandHighHz);
    if (band.first > band.last) return r;

    const double peakHz =
        PeakFrequency(power, settings, SpectrumReadouts::kBandLowHz, SpectrumReadouts::kBandHighHz);
    Analysis analysis(power, settings, peakHz);
    r.noisePerBin = analysis.Floor(band);
    if (peakHz <= 0) return r;

    // A tone stands out of the floor; the strongest bin of noise, DC's leftovers or dither does
    // not.
    const Lobe lobe = analysis.ToneLobe(1);
    double strongest = 0;
    for (size_t k = lobe.first; lobe.bins > 0 && k <= lobe.last; ++k)
        strongest = std::max(strongest, power[k]);
    if (!(strongest > kLeastPower) ||
        !(strongest > r.noisePerBin * std::pow(10, SpectrumReadouts::kToneMarginDb / 10)))
        return r;

    r.valid = true;
    r.thd = r.thdn = r.snrDb = r.sinadDb = kNaN;
    // Below the lowest tone its lobe runs into DC's (taken away with the frame's mean) and its
    // harmonics' into its own: no figure of it is sound, its frequency and level included. A tone
    // found at the band's bottom is in the band.
    if (peakHz < LowestToneBins(settings.window) * binHz) {
        r.peakHz = r.fundamental = kNaN;
        return r;
    }
    r.peakHz = peakHz;
    for (int h = 1; h <= SpectrumReadouts::kMaxHarmonic; ++h)
        r.harmonicHz[static_cast<size_t>(h - 1)] = h * peakHz;
    // The fundamental's surroundings hold its own skirt: the band's floor is its noise.
    r.fundamental = Analysis::TonePower(lobe, r.noisePerBin);
    for (int h = 2; h <= analysis.family().count; ++h) {
        const Lobe harmonic = analysis.ToneLobe(h);
        r.harmonics += Analysis::TonePower(harmonic, analysis.NoiseNear(harmonic, r.noisePerBin));
    }
    r.harmonicCount = analysis.family().count - 1;
    r.total = analysis.BandTotal(band);

    const double rest = std::max(0.0, r.total - r.fundamental);
    r.noise = std::max(0.0, rest - r.harmonics);
    if (r.harmonicCount > 0 && r.fundamental > 0) r.thd = std::sqrt(r.harmonics / r.fundamental);
    if (r.total > 0) r.thdn = std::sqrt(rest / r.total);
    if (r.thdn > 0) r.sinadDb = -20 * std::log10(r.thdn);
    if (r.noise > 0 && r.fundamental > 0) r.snrDb = 10 * std::log10(r.fundamental / r.noise);
    return r;
}

double PowerToDbfs(double power) {
    return 10 * std::log10(power) + 10 * std::log10(2.0);
}
