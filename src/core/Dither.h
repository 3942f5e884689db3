#pragma once
// The last step before a 16-bit output: scale to 32768 per full scale, add triangular (TPDF)
// dither of +-1 LSB so that the quantization leaves a plain noise floor instead of distortion,
// round and saturate. One per output stream; the thread that writes the stream uses it.

#include <cstddef>
#include <cstdint>

#include "core/Noise.h"

class Tpdf16 {
  public:
    explicit Tpdf16(uint64_t seed = 0xD17E5EEDull) : noise_(seed) {}
    int16_t Convert(double fullScale);
    void Convert(const double* in, int16_t* out, size_t values) {
        for (size_t i = 0; i < values; ++i) out[i] = Convert(in[i]);
    }
    void Convert(const float* in, int16_t* out, size_t values) {
        for (size_t i = 0; i < values; ++i) out[i] = Convert(static_cast<double>(in[i]));
    }

  private:
    NoiseSource noise_;
};
