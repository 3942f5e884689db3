#pragma once
// The signal generator's synthesis: two channels in double precision, band-limited, with glides
// so that changes of level, offset and phase never click and frequency changes keep the phase.
// Render makes the next frames; it never allocates. One thread at a time (the output's, while it
// plays).

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/Noise.h"
#include "generator/GeneratorSettings.h"

// One channel: a phase that runs at the frequency, the bare waveform of that phase, and the
// band-limiting corrections around its edges, all delayed through a short ring.
class ChannelSynth {
  public:
    // Glides of level, offset and phase last this long.
    static constexpr int kGlideFrames = 441;  // 10 ms

    explicit ChannelSynth(uint64_t seed);
    // Takes the settings (checked before); level, offset and phase glide to their new values.
    void Apply(const ChannelSettings& c);
    // From the start: the phase at its setting, the sweep at its start, silence fading in.
    void Restart();
    // Writes frames values, each `stride` apart.
    void Render(double* out, size_t frames, size_t stride);

    // Where the phase will be once a glide of phase under way has ended, in cycles [0, 1).
    double SettledPhase() const;
    // Glides the phase forward so that it settles at `cycles`.
    void GlidePhaseTo(double cycles);
    // The sweep's place, taken over from another channel sweeping the same way.
    void FollowSweep(const ChannelSynth& other);
    const ChannelSettings& settings() const { return settings_; }

  private:
    static constexpr int kRing = 256;  // holds the corrections ahead of the output

    // One frame further along the glides of level and offset.
    void Glide();
    void RenderSine(double* out, size_t frames, size_t stride);
    double NextIncrement();
    double Bare(double phase);
    void Edges(double p0, double p1, double inc);
    void AddStep(double height, double fracAfter);
    void AddKink(double slopePerSample, double fracAfter);
    // Runs the phase forward by `move` cycles over a while (see Apply).
    void StartSlew(double move);
    double NextNoise();

    ChannelSettings settings_;
    NoiseSource noise_;
    double noiseScale_ = 0.0;  // RMS to the unit Gaussian's
    std::array<double, 7> pink_{};
    std::array<double, kRing> ring_{};
    uint32_t pos_ = 0;

    double phase_ = 0.0;  // cycles, [0, 1)
    double amp_ = 0.0, ampTarget_ = 0.0, ampStep_ = 0.0;
    double offset_ = 0.0, offsetTarget_ = 0.0, offsetStep_ = 0.0;
    int glideLeft_ = 0;
    double slewStep_ = 0.0;  // extra phase per frame while a phase change glides
    int slewLeft_ = 0;
    double appliedPhase_ = 0.0;  // cycles

    // The sweep: frames since its start and its frequency there.
    uint64_t sweepFrame_ = 0;
    uint64_t sweepFrames_ = 1;
    double sweepRatio_ = 1.0;  // frequency factor per frame
    double sweepFreq_ = 0.0;
};

class Generator {
  public:
    Generator();
    // Both channels take their settings (checked before). Whenever both run at one frequency,
    // the right channel's phase against the left's is what the settings say, however the two
    // came there: both phases count from one origin, not from each channel's own edits.
    void Apply(const GeneratorSettings& settings);
    // Both channels from their start, together, so their phases are as set.
    void Restart();
    // Interleaved stereo, frames frames, full scale = 1.
    void Render(double* interleaved, size_t frames);

  private:
    std::array<ChannelSynth, 2> channel_;
};
