#pragma once
// The 16384-point FFT of the frequency read-out, and the window table it is fed through.
// Module state (bit-reversal and twiddle tables, imaginary parts) is built once by InitFFT; UI
// thread only.

#include <cstdint>

#include "core/ScopeState.h"

void InitFFT();
int32_t ReverseBits(int32_t value, uint8_t count);
// Transforms input[0..16383]; writes the real parts to output[0..16383].
void RunFFT(const SampleArray<int16_t>& input, SampleArray<double>& output);

// fftWindow[i] = 0.54 - 0.54 cos(6.28318 i / 16384) for i = 1 to 16384, element 0 stays 0.
void FillFftWindow(ScopeState& s);
