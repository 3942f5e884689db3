#pragma once
// The frequency read-out's transform as first written: the twiddle factors by recurrence inside
// every block, one butterfly after the other. The tests and the benchmark hold the fast
// transform to it, bit for bit.

#include <array>
#include <cmath>
#include <cstdint>

#include "core/ScopeState.h"
#include "engine/AudioFFT.h"

// Transforms input[0..16383] into output[0..16383] (real parts); imag receives the imaginary
// parts.
inline void ReferenceRunFFT(const SampleArray<int16_t>& input, SampleArray<double>& output,
                            float* imag) {
    static const auto reversed = [] {
        std::array<int32_t, kFftSize> table{};
        for (int32_t i = 0; i < kFftSize; ++i) table[i] = ReverseBits(i, 14);
        return table;
    }();
    double* re = output.data();
    for (int32_t i = 0; i < kFftSize; ++i) {
        int32_t j = reversed[i];
        re[j] = static_cast<double>(input[i]);
        imag[j] = 0;
    }

    int32_t half = 1;
    int32_t block = 2;
    while (block <= kFftSize) {
        float delta = static_cast<float>(6.28318530717958 / block);
        float a = static_cast<float>(std::sin(delta * 0.5));
        a = (a + a) * a;
        float b = static_cast<float>(std::sin(static_cast<double>(delta)));
        for (int32_t i = 0; i < kFftSize; i += block) {
            float wr = 1;
            float wi = 0;
            int32_t j = i;
            for (int32_t n = 0; n < half; ++n) {
                int32_t k = j + half;
                float tr = static_cast<float>(wr * re[k] - imag[k] * wi);
                float ti = static_cast<float>(imag[k] * wr + wi * re[k]);
                re[k] = re[j] - tr;
                imag[k] = imag[j] - ti;
                re[j] = tr + re[j];
                imag[j] = imag[j] + ti;
                float t = wi * b + wr * a;
                wi = wi - (wi * a - wr * b);
                wr = wr - t;
                ++j;
            }
        }
        half = block;
        block *= 2;
    }
}
