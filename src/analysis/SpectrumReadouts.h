#pragma once
// The distortion analyzer's read-outs from a power spectrum (Spectrum::power()): peak frequency,
// the fundamental's level, THD, THD+N, SINAD, SNR and the noise floor. A pure function of the
// spectrum and its settings; it makes one mask of the bins, so it is for a reader (a few times a
// second), never for every frame.
//
// P1 is the fundamental's power over its main lobe, Ph the same for each harmonic up to the band's
// top (20 kHz; the 40th at most, so that a low fundamental's lobes leave bins for the noise), Pt
// all power from 20 Hz to 20 kHz. A tone's main lobe is counted whole, in the band
// or out of it, so a tone at the band's edge is not cut in two. Each lobe's sum, less the noise in
// the bins near it, is divided by the fraction of a tone's power the lobe holds at that offset
// from the bins, so a tone between bins reads its true power whatever the window. Bins of other
// tones (hum, an interfering signal) are never taken for noise.

#include <array>
#include <cstddef>
#include <vector>

#include "analysis/Spectrum.h"

struct SpectrumReadouts {
    static constexpr double kBandLowHz = 20;
    static constexpr double kBandHighHz = 20000;
    // The fundamental and the harmonics up to this one are marked on the plot.
    static constexpr int kMaxHarmonic = 10;
    // THD counts the harmonics up to 20 kHz, up to this one.
    static constexpr int kMaxCountedHarmonic = 40;
    // A fundamental's strongest bin stands at least this far above the noise per bin; below it
    // the input holds no tone (silence, DC, dither, noise).
    static constexpr double kToneMarginDb = 20;

    bool valid = false;  // a fundamental was found; every figure below but the floor needs one
    // The fundamental's frequency, and P1 in full-scale units squared (a full-scale sine holds
    // 0.5). NaN, as every figure below, for a fundamental below the lowest tone (LowestToneHz).
    double peakHz = 0;
    double fundamental = 0;
    double harmonics = 0;  // the sum of Ph
    double total = 0;      // Pt
    double noise = 0;      // Pt - P1 - sum of Ph, not below 0
    // THD = sqrt(sum Ph / P1) and THD+N = sqrt((Pt - P1) / Pt), as ratios; THD is NaN where no
    // harmonic lies in the band.
    double thd = 0;
    double thdn = 0;
    double snrDb = 0;    // 10 log10(P1 / noise); NaN when no noise is left
    double sinadDb = 0;  // -20 log10(thdn)
    // The mean noise power in one bin (sampleRate / size Hz) outside every tone's main lobe and
    // less what the fundamental and its harmonics leak beyond theirs; measured with or without a
    // tone (0 when the band holds no power).
    double noisePerBin = 0;
    int harmonicCount = 0;  // harmonics counted in THD: 2 up to this many + 1
    // The frequencies of the fundamental and its harmonics 2 to 10 (those at or above the band's
    // top too, for markers); index 0 is the fundamental.
    std::array<double, kMaxHarmonic> harmonicHz{};
};

SpectrumReadouts MeasureSpectrum(const std::vector<double>& power,
                                 const SpectrumSettings& settings);

// The lowest fundamental whose figures these settings can give: below it the 2nd harmonic's main
// lobe runs into the fundamental's (or its skirt), and the fundamental's into DC's. Never below
// the band's bottom (20 Hz).
double LowestToneHz(const SpectrumSettings& settings);

// The frequency of the strongest tone between lowHz and highHz (the bins just outside included,
// so a tone at an edge is found), between bins from the window's own transform; 0 when the range
// holds no power.
double PeakFrequency(const std::vector<double>& power, const SpectrumSettings& settings,
                     double lowHz, double highHz);

// A tone's power at `hz`: its main lobe's sum, restored by the lobe's share at that offset.
double TonePower(const std::vector<double>& power, const SpectrumSettings& settings, double hz);

// Levels. dBFS: a sine whose peak is full scale (power 0.5) reads 0.
double PowerToDbfs(double power);
