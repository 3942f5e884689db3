#pragma once
// A real forward Fourier transform for the analyzers beside the scope (the scope's own frequency
// read-out keeps its transform in engine/AudioFFT). Plans and scratch arrays are made once per
// size by prepare(), never by forward(). One object is used from one thread at a time.

#include <complex>
#include <cstddef>

class RealFft {
  public:
    virtual ~RealFft() = default;

    static constexpr size_t kMinSize = 2;
    static constexpr size_t kMaxSize = 65536;

    // Makes transforms of n points ready: n a power of two from kMinSize to kMaxSize. May allocate
    // and plan; a size prepared once stays prepared. False for any other n.
    virtual bool prepare(size_t n) = 0;
    // out[k] = sum over t of in[t] e^(-2 pi i k t / n) for k = 0 .. n/2: n real values in, n/2 + 1
    // complex values out. n must have been prepared; no allocation.
    virtual void forward(size_t n, const float* in, std::complex<float>* out) = 0;
};
