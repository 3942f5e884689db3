#include "analysis/Spectrum.h"

#include <algorithm>

bool ValidSpectrumSize(size_t n) {
    return n >= SpectrumSettings::kMinSize && n <= SpectrumSettings::kMaxSize && (n & (n - 1)) == 0;
}

Spectrum::Spectrum(RealFft& fft) : fft_(fft) {
    configure(settings_);
}

bool Spectrum::configure(const SpectrumSettings& settings) {
    if (!ValidSpectrumSize(settings.size) || settings.averages < 1 || settings.sampleRate <= 0)
        return false;
    if (!fft_.prepare(settings.size)) return false;
    settings_ = settings;
    size_t n = settings.size;
    window_.resize(n);
    FillWindow(settings.window, window_.data(), n);
    windowSum_ = 0;
    for (float w : window_) windowSum_ += w;
    windowed_.assign(n, 0.0f);
    bins_.assign(n / 2 + 1, {});
    framePower_.assign(n / 2 + 1, 0.0);
    sum_.assign(n / 2 + 1, 0.0);
    power_.assign(n / 2 + 1, 0.0);
    peak_.assign(n / 2 + 1, 0.0);
    double sumOfSquares = static_cast<double>(n) * DescribeWindow(settings.window).noiseGain;
    scale_ = 2.0 / (static_cast<double>(n) * sumOfSquares);
    reset();
    return true;
}

void Spectrum::reset() {
    std::fill(sum_.begin(), sum_.end(), 0.0);
    std::fill(power_.begin(), power_.end(), 0.0);
    std::fill(peak_.begin(), peak_.end(), 0.0);
    frames_ = 0;
    blockFrames_ = 0;
    overload_ = false;
}

namespace {

// Windows one frame after taking away its window-weighted mean, sum(w x) / sum(w): that empties
// the DC bin and DC's main lobe, which would otherwise count as noise in the band's first bins.
// True when a sample sat at the rails.
template <typename Sample, typename AtRail>
bool WindowFrame(const Sample* samples, size_t stride, double scale,
                 const std::vector<float>& window, double windowSum, std::vector<float>& out,
                 AtRail atRail) {
    const size_t n = window.size();
    bool rails = false;
    double weighted = 0;
    for (size_t t = 0; t < n; ++t) {
        const Sample v = samples[t * stride];
        rails |= atRail(v);
        weighted += static_cast<double>(window[t]) * static_cast<double>(v);
    }
    const double mean = windowSum > 0 ? weighted / windowSum : 0;
    for (size_t t = 0; t < n; ++t)
        out[t] = window[t] *
                 static_cast<float>((static_cast<double>(samples[t * stride]) - mean) * scale);
    return rails;
}

}  // namespace

void Spectrum::addFrame(const int16_t* samples, size_t stride) {
    overload_ = WindowFrame(samples, stride, 1.0 / 32768.0, window_, windowSum_, windowed_,
                            [](int16_t v) { return v == -32768 || v == 32767; });
    Transform();
}

void Spectrum::addFrame(const float* samples, size_t stride) {
    overload_ = WindowFrame(samples, stride, 1.0, window_, windowSum_, windowed_,
                            [](float v) { return v <= -1.0f || v >= 32767.0f / 32768.0f; });
    Transform();
}

void Spectrum::Transform() {
    size_t n = settings_.size;
    fft_.forward(n, windowed_.data(), bins_.data());
    size_t last = n / 2;
    for (size_t k = 0; k <= last; ++k)
        framePower_[k] = scale_ * std::norm(std::complex<double>(bins_[k]));
    // DC and the Nyquist bin have no mirror image in the other half.
    framePower_[0] *= 0.5;
    framePower_[last] *= 0.5;

    ++frames_;
    int averages = settings_.averages;
    switch (settings_.averaging) {
        case SpectrumAveraging::Off:
            std::copy(framePower_.begin(), framePower_.end(), power_.begin());
            break;
        case SpectrumAveraging::Exponential: {
            // Equal weights until N frames have come, so the start is not pulled towards zero.
            double weight = 1.0 / static_cast<double>(std::min<int64_t>(frames_, averages));
            for (size_t k = 0; k <= last; ++k) power_[k] += weight * (framePower_[k] - power_[k]);
            break;
        }
        case SpectrumAveraging::Linear: {
            // Blocks of N frames of equal weight; the first block shows as it fills, later ones
            // replace the result when complete.
            ++blockFrames_;
            for (size_t k = 0; k <= last; ++k) sum_[k] += framePower_[k];
            if (blockFrames_ == averages || frames_ == blockFrames_) {
                double weight = 1.0 / blockFrames_;
                for (size_t k = 0; k <= last; ++k) power_[k] = sum_[k] * weight;
            }
            if (blockFrames_ == averages) {
                std::fill(sum_.begin(), sum_.end(), 0.0);
                blockFrames_ = 0;
            }
            break;
        }
    }
    for (size_t k = 0; k <= last; ++k) peak_[k] = std::max(peak_[k], power_[k]);
}
