#include "platform/audio/TestSignal.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace {
constexpr int32_t kSineHz = 1000;
constexpr int32_t kSquareHz = 250;
// Small enough to fit the screen at the first start's gain of 1: one division is 1500.
constexpr double kSineAmplitude = 3277.0;  // a tenth of full scale
constexpr int kSquareAmplitude = 1638;     // a twentieth
constexpr int kNoisePeak = 64;
}  // namespace

int16_t TestSignal::Noise() {
    // xorshift32: cheap, and deterministic from the fixed seed.
    noiseState_ ^= noiseState_ << 13;
    noiseState_ ^= noiseState_ >> 17;
    noiseState_ ^= noiseState_ << 5;
    return static_cast<int16_t>(static_cast<int>(noiseState_ % (2 * kNoisePeak + 1)) - kNoisePeak);
}

void TestSignal::Generate(int16_t* dest, size_t frames) {
    const uint64_t rate = static_cast<uint64_t>(rate_);
    for (size_t i = 0; i < frames; ++i, ++frame_) {
        // Phases from whole-number remainders stay exact however long the signal runs.
        double sinePhase = static_cast<double>(frame_ * kSineHz % rate) / static_cast<double>(rate);
        double sine = kSineAmplitude * std::sin(2.0 * std::numbers::pi * sinePhase);
        int square = (frame_ * kSquareHz % rate) < rate / 2 ? kSquareAmplitude : -kSquareAmplitude;
        dest[2 * i] = static_cast<int16_t>(std::lround(sine) + Noise());
        dest[2 * i + 1] = static_cast<int16_t>(square + Noise());
    }
}

TestSignalDevice::TestSignalDevice(CaptureBuffer& buffer, int32_t framesPerSecond)
    : buffer_(buffer), rate_(framesPerSecond) {}

TestSignalDevice::~TestSignalDevice() {
    reset();
}

bool TestSignalDevice::start() {
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    return true;
}

void TestSignalDevice::reset() {
    buffer_.shutDown();
    if (thread_.joinable()) thread_.join();
}

void TestSignalDevice::Run() {
    TestSignal signal(rate_);
    std::vector<int16_t> scratch;
    for (;;) {
        CaptureBuffer::Queued q = buffer_.waitForQueued();
        if (q.values == 0) return;
        size_t frames = (q.values + 1) / 2;
        // The buffer is done when its frames would have been recorded, counted from queueing.
        auto recorded = std::chrono::duration<double>(static_cast<double>(frames) / rate_);
        if (!buffer_.waitUntil(
                q.queuedAt + std::chrono::duration_cast<CaptureBuffer::Clock::duration>(recorded)))
            return;
        scratch.resize(frames * 2);
        signal.Generate(scratch.data(), frames);
        buffer_.write(scratch.data(), q.values);
    }
}
