#pragma once
// The amplitude and phase of a tone of known frequency in a stretch of samples: a least-squares
// fit of cos, sin and a constant over a whole number of the tone's periods, Hann-weighted, so a
// DC offset is fitted away and harmonics and a stretch that is not an exact number of periods
// leak next to nothing. A pure function of the samples; the network analyzer's detector.

#include <complex>
#include <cstddef>

struct ToneFit {
    bool valid = false;     // false when the stretch is too short for one period, or degenerate
    bool overload = false;  // a sample sat at the rails (|x| at or above the overload threshold)
    // The tone as x[n] = amplitude * cos(2π f n / fs + phase) + offset, n counted from the first
    // sample of the stretch; phase in radians within ±π.
    double amplitude = 0.0;
    double phase = 0.0;
    double offset = 0.0;
    // amplitude * e^(i phase): ratios and averages of tones are taken on this.
    std::complex<double> phasor;
    size_t samplesUsed = 0;
};

// |x| at or above this (full scale 1.0) counts as at the rails: a 16-bit sample of -32768 or 32767.
inline constexpr double kToneOverloadThreshold = 32767.0 / 32768.0;

// The longest length not above `available` that holds a whole number of periods of a tone of
// `cyclesPerSample` (f / fs) to the nearest sample; 0 when not even one period fits.
size_t WholePeriodLength(size_t available, double cyclesPerSample);

// Fits the tone over the first WholePeriodLength(count, cyclesPerSample) samples of x, read
// `stride` values apart (2 reads one channel of interleaved stereo).
ToneFit FitTone(const float* x, size_t count, double cyclesPerSample, size_t stride = 1,
                double overloadThreshold = kToneOverloadThreshold);

// Gain in dB and phase in degrees within ±180 of the ratio of two phasors (output / input).
double PhasorGainDb(std::complex<double> ratio);
double PhasorPhaseDeg(std::complex<double> ratio);
