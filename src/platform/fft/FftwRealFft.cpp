#include "platform/fft/FftwRealFft.h"

#include <fftw3.h>

#include <algorithm>
#include <cstring>

struct FftwRealFft::Plan {
    size_t n = 0;
    float* in = nullptr;
    fftwf_complex* out = nullptr;
    fftwf_plan plan = nullptr;

    explicit Plan(size_t size) : n(size) {
        in = fftwf_alloc_real(n);
        out = fftwf_alloc_complex(n / 2 + 1);
        // Estimated rather than measured: a measured plan of 65536 points takes seconds to make,
        // and the estimate is within a few per cent of it for these power-of-two sizes.
        plan = fftwf_plan_dft_r2c_1d(static_cast<int>(n), in, out, FFTW_ESTIMATE);
    }
    ~Plan() {
        if (plan) fftwf_destroy_plan(plan);
        fftwf_free(out);
        fftwf_free(in);
    }
};

FftwRealFft::FftwRealFft() = default;
FftwRealFft::~FftwRealFft() = default;

bool FftwRealFft::prepare(size_t n) {
    if (n < kMinSize || n > kMaxSize || (n & (n - 1)) != 0) return false;
    auto& slot = plans_[n];
    if (!slot) slot = std::make_unique<Plan>(n);
    return slot->plan != nullptr;
}

void FftwRealFft::forward(size_t n, const float* in, std::complex<float>* out) {
    if (!last_ || last_->n != n) {
        auto it = plans_.find(n);
        if (it == plans_.end() || !it->second->plan) return;
        last_ = it->second.get();
    }
    std::memcpy(last_->in, in, n * sizeof(float));
    fftwf_execute(last_->plan);
    // fftwf_complex is two floats, laid out as std::complex<float>.
    std::memcpy(static_cast<void*>(out), last_->out, (n / 2 + 1) * sizeof(fftwf_complex));
}
