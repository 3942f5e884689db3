#include "generator/Generator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "generator/BandLimit.h"

namespace {

using bandlimit::kHalf;

// A -3 dB per octave filter over white noise: a sum of first-order sections placed a little over
// an octave apart, flat to about +-0.05 dB from 10 Hz up at 44.1 kHz.
constexpr std::array<double, 6> kPinkPole{0.99886, 0.99332, 0.96900, 0.86650, 0.55000, -0.7616};
constexpr std::array<double, 6> kPinkGain{0.0555179, 0.0750759, 0.1538520,
                                          0.3104856, 0.5329522, -0.0168980};
constexpr double kPinkDirect = 0.5362;
constexpr double kPinkDelayed = 0.115926;

// The filter's power gain for white noise of unit power: the sum of its impulse response squared.
double PinkPowerGain() {
    double sum = 0.0;
    for (size_t i = 0; i < kPinkPole.size(); ++i)
        for (size_t j = 0; j < kPinkPole.size(); ++j)
            sum += kPinkGain[i] * kPinkGain[j] / (1.0 - kPinkPole[i] * kPinkPole[j]);
    double g0 = 0.0, g1 = 0.0;
    for (size_t i = 0; i < kPinkPole.size(); ++i) {
        g0 += kPinkGain[i];
        g1 += kPinkGain[i] * kPinkPole[i];
    }
    // The direct and delayed taps add to the first two samples of the response.
    sum += (g0 + kPinkDirect) * (g0 + kPinkDirect) - g0 * g0;
    sum += (g1 + kPinkDelayed) * (g1 + kPinkDelayed) - g1 * g1;
    return sum;
}

double Amplitude(double dbfs) {
    return std::pow(10.0, dbfs / 20.0);
}

double Wrap(double cycles) {
    return cycles - std::floor(cycles);
}

}  // namespace

ChannelSynth::ChannelSynth(uint64_t seed) : noise_(seed) {}

void ChannelSynth::Apply(const ChannelSettings& c) {
    const bool sweepChanged =
        c.sweepStart != settings_.sweepStart || c.sweepStop != settings_.sweepStop ||
        c.sweepTime != settings_.sweepTime ||
        (c.waveform == Waveform::Sweep && settings_.waveform != Waveform::Sweep);
    settings_ = c;
    const bool noise = c.waveform == Waveform::Noise || c.waveform == Waveform::PinkNoise;
    double amp = c.on ? Amplitude(c.level) : 0.0;
    if (noise) {
        const double rms = amp / std::numbers::sqrt2;  // level = RMS + 3.01 dB
        const double unit = CutGaussianRms(kNoiseCrest) *
                            (c.waveform == Waveform::PinkNoise ? std::sqrt(PinkPowerGain()) : 1.0);
        noiseScale_ = 1.0 / unit;
        amp = rms;
    }
    ampTarget_ = amp;
    offsetTarget_ = c.on ? c.offset : 0.0;
    ampStep_ = (ampTarget_ - amp_) / kGlideFrames;
    offsetStep_ = (offsetTarget_ - offset_) / kGlideFrames;
    glideLeft_ = kGlideFrames;

    // A phase change runs the phase forward a hundredth faster for a while, never backward, so
    // the waveform never moves further in a sample than it does anyway (or for at most 2 s).
    const double newPhase = c.phase / 360.0;
    const double move = Wrap(newPhase - appliedPhase_) + slewStep_ * slewLeft_;
    appliedPhase_ = newPhase;

    const double rate = kGeneratorRate;
    sweepFrames_ = std::max<uint64_t>(1, static_cast<uint64_t>(std::llround(c.sweepTime * rate)));
    sweepRatio_ =
        std::exp(std::log(c.sweepStop / c.sweepStart) / static_cast<double>(sweepFrames_));
    if (sweepChanged) sweepFrame_ = 0;
    sweepFreq_ = c.sweepStart *
                 std::exp(std::log(c.sweepStop / c.sweepStart) * static_cast<double>(sweepFrame_) /
                          static_cast<double>(sweepFrames_));
    StartSlew(move);
}

void ChannelSynth::StartSlew(double move) {
    slewLeft_ = 0;
    slewStep_ = 0.0;
    if (!(move > 0.0)) return;
    const double hz = settings_.waveform == Waveform::Sweep ? sweepFreq_ : settings_.frequency;
    const double frames = move / (0.01 * hz / kGeneratorRate);
    slewLeft_ = static_cast<int>(std::clamp(frames, double{kGlideFrames}, 2.0 * kGeneratorRate));
    slewStep_ = move / slewLeft_;
}

double ChannelSynth::SettledPhase() const {
    return Wrap(phase_ + slewStep_ * slewLeft_);
}

void ChannelSynth::GlidePhaseTo(double cycles) {
    // Within a rounding of where it settles already (either side): no glide, rather than one of
    // nearly a whole turn.
    const double d = std::remainder(cycles - SettledPhase(), 1.0);
    StartSlew((std::fabs(d) < 1e-9 ? 0.0 : Wrap(d)) + slewStep_ * slewLeft_);
}

void ChannelSynth::FollowSweep(const ChannelSynth& other) {
    sweepFrame_ = other.sweepFrame_;
    sweepFreq_ = other.sweepFreq_;
}

void ChannelSynth::Restart() {
    ring_.fill(0.0);
    pink_.fill(0.0);
    pos_ = 0;
    phase_ = Wrap(settings_.phase / 360.0);
    appliedPhase_ = settings_.phase / 360.0;
    slewLeft_ = 0;
    slewStep_ = 0.0;
    sweepFrame_ = 0;
    sweepFreq_ = settings_.sweepStart;
    // Fades in from silence.
    amp_ = 0.0;
    offset_ = 0.0;
    ampStep_ = ampTarget_ / kGlideFrames;
    offsetStep_ = offsetTarget_ / kGlideFrames;
    glideLeft_ = kGlideFrames;
}

double ChannelSynth::NextIncrement() {
    if (settings_.waveform != Waveform::Sweep) return settings_.frequency / kGeneratorRate;
    const double inc = sweepFreq_ / kGeneratorRate;
    if (++sweepFrame_ >= sweepFrames_) {
        if (settings_.sweepRepeat) {
            sweepFrame_ = 0;
            sweepFreq_ = settings_.sweepStart;
        } else {
            sweepFrame_ = sweepFrames_;
            sweepFreq_ = settings_.sweepStop;
        }
    } else if ((sweepFrame_ & 4095) == 0) {
        // Now and then from the formula, so the running product cannot drift.
        sweepFreq_ = settings_.sweepStart * std::pow(sweepRatio_, static_cast<double>(sweepFrame_));
    } else {
        sweepFreq_ *= sweepRatio_;
    }
    return inc;
}

double ChannelSynth::Bare(double p) {
    switch (settings_.waveform) {
        case Waveform::Sine:
        case Waveform::Sweep:
            return std::sin(2.0 * std::numbers::pi * p);
        case Waveform::Square:
            return p < 0.5 ? 1.0 : -1.0;
        case Waveform::Pulse:
            return p < settings_.duty / 100.0 ? 1.0 : -1.0;
        case Waveform::Sawtooth:
            return p < 0.5 ? 2.0 * p : 2.0 * p - 2.0;
        case Waveform::Triangle:
            if (p < 0.25) return 4.0 * p;
            if (p < 0.75) return 2.0 - 4.0 * p;
            return 4.0 * p - 4.0;
        default:
            return 0.0;
    }
}

void ChannelSynth::AddStep(double height, double fracAfter) {
    // The edge lies fracAfter frames before the frame being made; its correction covers the
    // outputs from this frame on, which lag the bare waveform by kHalf.
    for (int k = 0; k < 2 * kHalf; ++k)
        ring_[(pos_ + k) & (kRing - 1)] += height * bandlimit::StepResidual(k - kHalf + fracAfter);
}

void ChannelSynth::AddKink(double slopePerSample, double fracAfter) {
    for (int k = 0; k < 2 * kHalf; ++k)
        ring_[(pos_ + k) & (kRing - 1)] +=
            slopePerSample * bandlimit::RampResidual(k - kHalf + fracAfter);
}

void ChannelSynth::Edges(double p0, double p1, double inc) {
    // Each corner of the waveform at phase theta (or theta + 1) crossed between p0 and p1.
    auto crossed = [&](double theta, auto&& add) {
        for (double t : {theta, theta + 1.0})
            if (p0 < t && t <= p1) add((p1 - t) / inc);
    };
    const double a = amp_;
    switch (settings_.waveform) {
        case Waveform::Square:
        case Waveform::Pulse: {
            const double duty =
                settings_.waveform == Waveform::Square ? 0.5 : settings_.duty / 100.0;
            crossed(1.0, [&](double f) { AddStep(2.0 * a, f); });
            crossed(duty, [&](double f) { AddStep(-2.0 * a, f); });
            break;
        }
        case Waveform::Sawtooth:
            crossed(0.5, [&](double f) { AddStep(-2.0 * a, f); });
            break;
        case Waveform::Triangle:
            crossed(0.25, [&](double f) { AddKink(-8.0 * a * inc, f); });
            crossed(0.75, [&](double f) { AddKink(8.0 * a * inc, f); });
            break;
        default:
            break;
    }
}

double ChannelSynth::NextNoise() {
    const double w = noise_.Gaussian(kNoiseCrest);
    if (settings_.waveform == Waveform::Noise) return w * noiseScale_;
    auto& b = pink_;
    for (size_t i = 0; i < kPinkPole.size(); ++i) b[i] = kPinkPole[i] * b[i] + kPinkGain[i] * w;
    double pink = b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + kPinkDirect * w;
    b[6] = kPinkDelayed * w;
    pink *= noiseScale_;
    // The filter can take the noise a little past its cut; the headroom counted on the cut.
    return std::clamp(pink, -kNoiseCrest, kNoiseCrest);
}

void ChannelSynth::Glide() {
    if (glideLeft_ <= 0) return;
    amp_ += ampStep_;
    offset_ += offsetStep_;
    if (--glideLeft_ == 0) {
        amp_ = ampTarget_;
        offset_ = offsetTarget_;
    }
}

void ChannelSynth::RenderSine(double* out, size_t frames, size_t stride) {
    // A steady sine needs no corrections: a rotator started from the exact phase of the block's
    // first frame gives every further sample with one complex product instead of a sine. Its
    // rounding grows by about 1e-16 a frame, far under the -120 dB the synthesis keeps, and the
    // phase itself still runs exactly as in the general loop.
    const double inc = settings_.frequency / kGeneratorRate;
    const double w = 2.0 * std::numbers::pi * inc;
    const double cr = std::cos(w), sr = std::sin(w);
    double p = phase_ + inc;
    double s = std::sin(2.0 * std::numbers::pi * p), c = std::cos(2.0 * std::numbers::pi * p);
    for (size_t i = 0; i < frames; ++i) {
        Glide();
        phase_ += inc;
        if (phase_ >= 1.0) phase_ -= 1.0;
        ring_[(pos_ + kHalf) & (kRing - 1)] += amp_ * s + offset_;
        const double sn = s * cr + c * sr;
        c = c * cr - s * sr;
        s = sn;
        double& now = ring_[pos_ & (kRing - 1)];
        out[i * stride] = now;
        now = 0.0;
        ++pos_;
    }
}

void ChannelSynth::Render(double* out, size_t frames, size_t stride) {
    if (settings_.waveform == Waveform::Sine && slewLeft_ == 0)
        return RenderSine(out, frames, stride);
    const bool noise =
        settings_.waveform == Waveform::Noise || settings_.waveform == Waveform::PinkNoise;
    for (size_t i = 0; i < frames; ++i) {
        Glide();
        double value;
        if (noise) {
            value = amp_ * NextNoise();
        } else {
            double inc = NextIncrement();
            if (slewLeft_ > 0) {
                inc += slewStep_;
                if (--slewLeft_ == 0) slewStep_ = 0.0;
            }
            const double p0 = phase_;
            const double p1 = p0 + inc;
            Edges(p0, p1, inc);
            phase_ = p1 >= 1.0 ? p1 - 1.0 : p1;
            if (phase_ >= 1.0) phase_ = Wrap(phase_);
            value = amp_ * Bare(phase_);
        }
        ring_[(pos_ + kHalf) & (kRing - 1)] += value + offset_;
        double& now = ring_[pos_ & (kRing - 1)];
        out[i * stride] = now;
        now = 0.0;
        ++pos_;
    }
}

Generator::Generator() : channel_{ChannelSynth(0x51A7E5EEDull), ChannelSynth(0xB0A710ADull)} {
    bandlimit::Prepare();
}

void Generator::Apply(const GeneratorSettings& settings) {
    for (size_t c = 0; c < channel_.size(); ++c) channel_[c].Apply(settings.channel[c]);
    const ChannelSettings& l = settings.channel[0];
    const ChannelSettings& r = settings.channel[1];
    auto periodic = [](Waveform w) { return w != Waveform::Noise && w != Waveform::PinkNoise; };
    if (!periodic(l.waveform) || !periodic(r.waveform)) return;
    const bool lSweep = l.waveform == Waveform::Sweep, rSweep = r.waveform == Waveform::Sweep;
    if (lSweep != rSweep) return;
    if (lSweep) {
        if (l.sweepStart != r.sweepStart || l.sweepStop != r.sweepStop ||
            l.sweepTime != r.sweepTime || l.sweepRepeat != r.sweepRepeat)
            return;
        channel_[1].FollowSweep(channel_[0]);
    } else if (l.frequency != r.frequency) {
        return;
    }
    // Edits at different moments leave the two free-running phases apart by the frequency step
    // times the time between them; the right one glides back to the left's plus the difference.
    channel_[1].GlidePhaseTo(channel_[0].SettledPhase() + (r.phase - l.phase) / 360.0);
}

void Generator::Restart() {
    for (ChannelSynth& c : channel_) c.Restart();
}

void Generator::Render(double* interleaved, size_t frames) {
    for (size_t c = 0; c < channel_.size(); ++c) channel_[c].Render(interleaved + c, frames, 2);
}
