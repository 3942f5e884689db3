#pragma once
// The power spectrum of one channel, frame by frame, with averaging and peak hold. configure()
// makes every array and prepares the transform; addFrame() allocates nothing. Used on one thread
// (the analyzer window's, or the renderer's); the transform object may be shared by several
// spectra on that thread.

#include <complex>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "analysis/SpectrumWindow.h"
#include "platform/Fft.h"

enum class SpectrumAveraging { Off, Exponential, Linear };

struct SpectrumSettings {
    static constexpr size_t kMinSize = 1024;
    static constexpr size_t kMaxSize = 65536;

    size_t size = 16384;  // points per frame: a power of two from kMinSize to kMaxSize
    SpectrumWindow window = SpectrumWindow::BlackmanHarris;
    SpectrumAveraging averaging = SpectrumAveraging::Off;
    int averages = 8;  // N of the exponential or linear average, 1 or more
    double sampleRate = 44100;

    bool operator==(const SpectrumSettings&) const = default;
};

// True for a size the analyzer accepts.
bool ValidSpectrumSize(size_t n);

class Spectrum {
  public:
    explicit Spectrum(RealFft& fft);

    // Makes the arrays for these settings and starts afresh. False (nothing changed) for a size
    // the analyzer does not take or an average count below 1.
    bool configure(const SpectrumSettings& settings);
    const SpectrumSettings& settings() const { return settings_; }
    // The averages and the peak hold start again.
    void reset();

    // One frame: settings().size samples read every `stride` values from `samples` (stride 2 takes
    // one channel of interleaved stereo). The 16-bit form scales by 1/32768, so 1.0 is full scale.
    // The frame's DC (its window-weighted mean) is taken away first: the DC bin reads 0.
    void addFrame(const int16_t* samples, size_t stride);
    void addFrame(const float* samples, size_t stride);

    // Per bin k = 0 .. size/2 (at k * sampleRate / size Hz), the averaged power in full-scale
    // units squared, normalised so that the bins sum to the frame's mean square: a noise floor
    // reads its power per bin, and a tone's power is the sum over its main lobe.
    const std::vector<double>& power() const { return power_; }
    // The largest averaged power each bin has shown since the last reset.
    const std::vector<double>& peakHold() const { return peak_; }
    // Frames taken since the last reset.
    int64_t frames() const { return frames_; }
    // The last frame held a sample at the rails (-32768 or 32767; +-1.0 in the float form).
    bool overload() const { return overload_; }
    size_t bins() const { return power_.size(); }
    double binHz() const { return settings_.sampleRate / static_cast<double>(settings_.size); }

  private:
    void Transform();

    RealFft& fft_;
    SpectrumSettings settings_;
    std::vector<float> window_;
    double windowSum_ = 0;
    std::vector<float> windowed_;
    std::vector<std::complex<float>> bins_;
    std::vector<double> framePower_;
    std::vector<double> sum_;  // the linear average's running sum
    std::vector<double> power_;
    std::vector<double> peak_;
    double scale_ = 1;  // from |X|^2 to the normalised power of an inner bin
    int64_t frames_ = 0;
    int blockFrames_ = 0;  // frames in the linear average's running block
    bool overload_ = false;
};
