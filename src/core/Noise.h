#pragma once
// Random numbers for the generator's noise and the output's dither: a small, fast generator
// with a fixed seed per use, so every run plays the same noise.

#include <cstdint>

class NoiseSource {
  public:
    explicit NoiseSource(uint64_t seed) : state_(seed) {}
    // SplitMix64.
    uint64_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    double Uniform() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
    // Gaussian of unit variance before the cut, cut at +-limit (redrawn beyond it).
    double Gaussian(double limit);

  private:
    uint64_t state_;
    double spare_ = 0.0;
    bool haveSpare_ = false;
};

// The RMS of a unit Gaussian cut at +-limit.
double CutGaussianRms(double limit);
