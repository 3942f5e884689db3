#pragma once
// Tables that take the aliases out of waveforms with corners: what a step (or a kink) looks like
// once band-limited below the Nyquist frequency, minus the bare step (or kink). Adding them
// around each edge of a bare square, sawtooth or pulse (or each corner of a triangle) gives the
// waveform as a band-limited card would play it. Built once, read by any thread.

#include <cstddef>

namespace bandlimit {

// The correction spans kHalf samples either side of an edge, so the output lags by kHalf.
inline constexpr int kHalf = 80;
// Passband to 20 kHz, stopband from about 22 kHz at 44100 Hz: nothing above -110 dB aliases.
inline constexpr double kCutoff = 21000.0 / 44100.0;  // cycles per sample

// The step's correction at t samples after the edge, for t in [-kHalf, kHalf).
double StepResidual(double t);
// The correction for a kink whose slope rises by 1 per sample, at t samples after it.
double RampResidual(double t);
// Builds the tables now, so that the first edge does not wait for them.
void Prepare();

}  // namespace bandlimit
