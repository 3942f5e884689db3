#include "engine/AudioFFT.h"

#include <cmath>

namespace {

constexpr int kFftBits = 14;
static_assert((1 << kFftBits) == kFftSize);

// Module state, built once and reused by every sweep.
int32_t g_bitReversed[kFftSize];
float g_imag[kFftSize];
bool g_initialised = false;

}  // namespace

void InitFFT() {
    for (int32_t i = 0; i < kFftSize; ++i) g_bitReversed[i] = ReverseBits(i, kFftBits);
    g_initialised = true;
}

int32_t ReverseBits(int32_t value, uint8_t count) {
    // Unsigned, so a count beyond 31 wraps instead of overflowing.
    uint32_t result = 0;
    for (int n = 0; n < count; ++n) {
        result = result * 2 + static_cast<uint32_t>(value & 1);
        value /= 2;
    }
    return static_cast<int32_t>(result);
}

// The precisions are deliberate: the recurrence and butterfly values are single, the real parts
// double, as the instrument always computed them, so that the chosen bin does not move.
void RunFFT(const SampleArray<int16_t>& input, SampleArray<double>& output) {
    // A table of zeros would fold every input into bin 0.
    if (!g_initialised) InitFFT();

    double* re = output.data();
    for (int32_t i = 0; i < kFftSize; ++i) {
        int32_t j = g_bitReversed[i];
        re[j] = static_cast<double>(input[i]);
        g_imag[j] = 0;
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
                float tr = static_cast<float>(wr * re[k] - g_imag[k] * wi);
                float ti = static_cast<float>(g_imag[k] * wr + wi * re[k]);
                re[k] = re[j] - tr;
                g_imag[k] = g_imag[j] - ti;
                re[j] = tr + re[j];
                g_imag[j] = g_imag[j] + ti;
                // Twiddle by recurrence: one sine pair per pass instead of one per butterfly.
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

void FillFftWindow(ScopeState& s) {
    // 6.28318 and 0.54 as the read-outs were always calibrated, not 2 pi and a Hamming 0.46.
    for (int32_t i = 1; i <= kFftSize; ++i)
        s.fftWindow[i] = static_cast<float>(0.54 - 0.54 * std::cos(6.28318 * i / 16384));
}
