#pragma once
// The distortion analyzer's read-outs from a power spectrum (Spectrum::power()): peak frequency,
// the fundamental's level, THD, THD+N, SINAD, SNR and the noise floor. A pure function of the
// spectrum and its settings.
//
// P1 is the fundamental's power over its main lobe, Ph the same for each harmonic 2 to 10 below
// the band's top, Pt all power from 20 Hz to 20 kHz. Each lobe's sum, less the noise floor under
// it, is divided by the fraction of a tone's power the lobe holds at that offset from the bins, so
// a tone between bins reads its true power whatever the window.

#include <array>
#include <cstddef>
#include <vector>

#include "analysis/Spectrum.h"

struct SpectrumReadouts {
    static constexpr double kBandLowHz = 20;
    static constexpr double kBandHighHz = 20000;
    static constexpr int kMaxHarmonic = 10;

    bool valid = false;      // a fundamental was found; every figure below needs one
    double peakHz = 0;       // the fundamental's frequency
    double fundamental = 0;  // P1, full-scale units squared (a full-scale sine holds 0.5)
    double harmonics = 0;    // the sum of Ph
    double total = 0;        // Pt
    double noise = 0;        // Pt - P1 - sum of Ph, not below 0
    // THD = sqrt(sum Ph / P1) and THD+N = sqrt((Pt - P1) / Pt), as ratios; NaN where the harmonics'
    // lobes would overlap the fundamental's (a fundamental too low for this frame size).
    double thd = 0;
    double thdn = 0;
    double snrDb = 0;    // 10 log10(P1 / noise); NaN when no noise is left
    double sinadDb = 0;  // -20 log10(thdn)
    // The mean noise power in one bin (sampleRate / size Hz) outside the tones' lobes.
    double noisePerBin = 0;
    int harmonicCount = 0;  // harmonics counted in THD: 2 up to this many + 1
    // The frequencies of the fundamental and its harmonics 2 to 10 (those at or above the band's
    // top too, for markers); index 0 is the fundamental.
    std::array<double, kMaxHarmonic> harmonicHz{};
};

SpectrumReadouts MeasureSpectrum(const std::vector<double>& power,
                                 const SpectrumSettings& settings);

// The frequency of the strongest tone between lowHz and highHz, found between bins from the
// window's own transform; 0 when the range holds no power.
double PeakFrequency(const std::vector<double>& power, const SpectrumSettings& settings,
                     double lowHz, double highHz);

// A tone's power at `hz`: its main lobe's sum, restored by the lobe's share at that offset.
double TonePower(const std::vector<double>& power, const SpectrumSettings& settings, double hz);

// Levels. dBFS: a sine whose peak is full scale (power 0.5) reads 0. dBV: when a reference is set
// (refPeakToPeak samples = 1 V RMS), volts = full-scale value x 32768 x 2 sqrt 2 / refPeakToPeak.
double PowerToDbfs(double power);
double VoltsPerFullScale(double refPeakToPeak);
double PowerToDbv(double power, double refPeakToPeak);
