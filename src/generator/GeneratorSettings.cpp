#include "generator/GeneratorSettings.h"

#include <cmath>

#include "core/Names.h"

namespace {
struct NamedWaveform {
    Waveform waveform;
    std::string_view name;
};
constexpr NamedWaveform kNames[] = {
    {Waveform::Sine, "SINusoid"},    {Waveform::Square, "SQUare"}, {Waveform::Triangle, "TRIangle"},
    {Waveform::Sawtooth, "RAMP"},    {Waveform::Pulse, "PULSe"},   {Waveform::Noise, "NOISe"},
    {Waveform::PinkNoise, "PNOise"}, {Waveform::Sweep, "SWEep"},
};

bool InRange(double v, double lo, double hi) {
    return std::isfinite(v) && v >= lo && v <= hi;
}
}  // namespace

std::string_view WaveformName(Waveform w) {
    for (const NamedWaveform& n : kNames)
        if (n.waveform == w) return n.name;
    return "SINusoid";
}

std::optional<Waveform> WaveformFromName(std::string_view name) {
    for (const NamedWaveform& n : kNames)
        if (MnemonicMatches(n.name, name)) return n.waveform;
    return std::nullopt;
}

double PeakAmplitude(const ChannelSettings& c) {
    if (c.waveform == Waveform::Noise || c.waveform == Waveform::PinkNoise)
        return kNoiseCrest * std::pow(10.0, (c.level - kNoiseLevelOffsetDb) / 20.0);
    return std::pow(10.0, c.level / 20.0);
}

std::optional<std::string> CheckChannel(const ChannelSettings& c) {
    if (!InRange(c.frequency, kMinFrequency, kMaxFrequency) ||
        !InRange(c.sweepStart, kMinFrequency, kMaxFrequency) ||
        !InRange(c.sweepStop, kMinFrequency, kMaxFrequency))
        return "The frequency must be from 0.1 Hz to 22 kHz.";
    if (!InRange(c.level, kMinLevel, kMaxLevel)) return "The level must be from -140 to 0 dBFS.";
    if (!InRange(c.offset, -1.0, 1.0)) return "The offset must be within full scale.";
    if (!InRange(c.duty, kMinDuty, kMaxDuty)) return "The duty cycle must be from 0.1 to 99.9 %.";
    if (!InRange(c.phase, -kMaxPhase, kMaxPhase))
        return "The phase must be from -360 to 360 degrees.";
    if (!InRange(c.sweepTime, kMinSweepTime, kMaxSweepTime))
        return "The sweep time must be from 0.1 to 3600 s.";
    // A hair of slack, so that -6.0206 dBFS and an offset of 0.5 still fit.
    if (PeakAmplitude(c) + std::fabs(c.offset) > 1.0 + 1e-9)
        return "Level and offset together would pass full scale.";
    return std::nullopt;
}

double RoundFrequency(double hz) {
    // Dividing the whole number of steps gives the double nearest the decimal, the value that
    // "1000.001" reads as, so what is set reads back as typed.
    const double stepsPerHz = std::round(1.0 / kFrequencyStep);
    return std::round(hz * stepsPerHz) / stepsPerHz;
}
