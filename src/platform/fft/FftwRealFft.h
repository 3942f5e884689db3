#pragma once
// RealFft by FFTW in single precision. Each size gets its plan and FFTW-aligned arrays on first
// prepare(); forward() copies through them so callers need no special alignment. Planning is not
// thread-safe in FFTW: make and prepare these objects on one thread.

#include <complex>
#include <cstddef>
#include <map>
#include <memory>

#include "platform/Fft.h"

class FftwRealFft : public RealFft {
  public:
    FftwRealFft();
    ~FftwRealFft() override;
    FftwRealFft(const FftwRealFft&) = delete;
    FftwRealFft& operator=(const FftwRealFft&) = delete;

    bool prepare(size_t n) override;
    void forward(size_t n, const float* in, std::complex<float>* out) override;

  private:
    struct Plan;
    std::map<size_t, std::unique_ptr<Plan>> plans_;
    Plan* last_ = nullptr;  // the plan of the last forward(), found without a map lookup
};
