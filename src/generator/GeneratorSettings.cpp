#include "generator/GeneratorSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/Names.h"
#include "generator/BandLimit.h"

namespace {
bool InRange(double v, double lo, double hi) {
    return std::isfinite(v) && v >= lo && v <= hi;
}
}  // namespace

std::string_view WaveformName(Waveform w) {
    for (const WaveformEntry& n : kWaveforms)
        if (n.waveform == w) return n.name;
    return kWaveforms[0].name;
}

std::optional<Waveform> WaveformFromName(std::string_view name) {
    for (const WaveformEntry& n : kWaveforms)
        if (MnemonicMatches(n.name, name)) return n.waveform;
    return std::nullopt;
}

double BandLimitedPeak(Waveform w, double hz, double duty) {
    // The bare waveform's corners in one period: steps (square, pulse, sawtooth) or kinks of the
    // slope (triangle), at a phase in cycles, heights for a waveform of peak 1.
    struct Corner {
        double phase, height;
    };
    std::vector<Corner> steps, kinks;
    const double samplesPerCycle = kGeneratorRate / hz;
    switch (w) {
        case Waveform::Square:
        case Waveform::Pulse: {
            const double d = w == Waveform::Square ? 0.5 : duty / 100.0;
            steps = {{0.0, 2.0}, {d, -2.0}};
            break;
        }
        case Waveform::Sawtooth:
            steps = {{0.5, -2.0}};
            break;
        case Waveform::Triangle:
            kinks = {{0.25, -8.0 / samplesPerCycle}, {0.75, 8.0 / samplesPerCycle}};
            break;
        default:
            return 1.0;
    }
    auto bare = [&](double p) {
        p -= std::floor(p);
        switch (w) {
            case Waveform::Sawtooth:
                return p < 0.5 ? 2.0 * p : 2.0 * p - 2.0;
            case Waveform::Triangle:
                return p < 0.25 ? 4.0 * p : p < 0.75 ? 2.0 - 4.0 * p : 4.0 * p - 4.0;
            default:
                return p < (w == Waveform::Square ? 0.5 : duty / 100.0) ? 1.0 : -1.0;
        }
    };
    const double half = bandlimit::kHalf;
    // The band-limited waveform at t samples into the period: the bare one plus the correction
    // of every corner within reach.
    auto at = [&](double t) {
        double v = bare(t / samplesPerCycle);
        for (const std::vector<Corner>* list : {&steps, &kinks}) {
            for (const Corner& c : *list) {
                const double t0 = c.phase * samplesPerCycle;
                const double mFirst = std::ceil((t - half - t0) / samplesPerCycle);
                for (double m = mFirst; t0 + m * samplesPerCycle <= t + half; ++m) {
                    const double dt = t - (t0 + m * samplesPerCycle);
                    v += list == &steps ? c.height * bandlimit::StepResidual(dt)
                                        : c.height * bandlimit::RampResidual(dt);
                }
            }
        }
        return v;
    };
    // On a grid of 1/32 sample, fine enough that a peak between its points lies within about
    // 0.1 % of the largest of them (added), over the whole period or, for a long one, around each
    // corner: away from them the waveform is its bare self, which peaks at 1.
    constexpr double kGrid = 1.0 / 32.0;
    double peak = 0.0;
    auto scan = [&](double from, double to) {
        for (double t = from; t < to; t += kGrid) peak = std::max(peak, std::fabs(at(t)));
    };
    if (samplesPerCycle <= 4.0 * half) {
        scan(0.0, samplesPerCycle);
    } else {
        for (const std::vector<Corner>* list : {&steps, &kinks})
            for (const Corner& c : *list)
                scan(c.phase * samplesPerCycle - half, c.phase * samplesPerCycle + half);
        peak = std::max(peak, 1.0);
    }
    return peak * 1.001;
}

double PeakAmplitude(const ChannelSettings& c) {
    if (c.waveform == Waveform::Noise || c.waveform == Waveform::PinkNoise)
        return kNoiseCrest * std::pow(10.0, (c.level - kNoiseLevelOffsetDb) / 20.0);
    return BandLimitedPeak(c.waveform, c.frequency, c.duty) * std::pow(10.0, c.level / 20.0);
}

std::optional<std::string> CheckChannel(const ChannelSettings& c) {
    if (!InRange(c.frequency, kMinFrequency, kMaxFrequency) ||
        !InRange(c.sweepStart, kMinFrequency, kMaxFrequency) ||
        !InRange(c.sweepStop, kMinFrequency, kMaxFrequency))
        return "The frequency must be from 0.1 Hz to 22 kHz.";
    if (!InRange(c.level, kMinLevel, kMaxLevel)) return "The level must be from -140 to 0 dBFS.";
    if (!InRange(c.offset, -kMaxOffset, kMaxOffset)) return "The offset must be within full scale.";
    if (!InRange(c.duty, kMinDuty, kMaxDuty)) return "The duty cycle must be from 0.1 to 99.9 %.";
    if (!InRange(c.phase, -kMaxPhase, kMaxPhase))
        return "The phase must be from -360 to 360 degrees.";
    if (!InRange(c.sweepTime, kMinSweepTime, kMaxSweepTime))
        return "The sweep time must be from 0.1 to 3600 s.";
    // A hair of slack, so that -6.0206 dBFS and an offset of 0.5 still fit.
    if (PeakAmplitude(c) + std::fabs(c.offset) > 1.0 + 1e-9) {
        const double over = 20.0 * std::log10(BandLimitedPeak(c.waveform, c.frequency, c.duty));
        if (over < 0.005) return "Level and offset together would pass full scale.";
        char text[160];
        std::snprintf(text, sizeof text,
                      "Level and offset together would pass full scale: band-limited, this "
                      "waveform peaks %.2f dB above its level.",
                      over);
        return text;
    }
    return std::nullopt;
}

double RoundFrequency(double hz) {
    // Dividing the whole number of steps gives the double nearest the decimal, the value that
    // "1000.001" reads as, so what is set reads back as typed.
    const double stepsPerHz = std::round(1.0 / kFrequencyStep);
    return std::round(hz * stepsPerHz) / stepsPerHz;
}
