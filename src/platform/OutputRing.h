#pragma once
// The frames on their way to the sound output: one writer and one reader (the output device's
// thread), interleaved stereo float at full scale 1. Neither side ever takes a lock or allocates;
// each owns its own index and publishes it with release/acquire. A ring may have a source that
// the reader's own thread asks for more when the ring runs short: then the reader is the writer
// too, and playing wakes no thread but the device's.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

class OutputRing;

class OutputSource {
  public:
    virtual ~OutputSource() = default;
    // On the reader's thread: writes at least `frames` more frames into the ring if they fit.
    // Must not wait on a lock or allocate.
    virtual void Refill(OutputRing& ring, size_t frames) = 0;
};

class OutputRing {
  public:
    static constexpr size_t kChannels = 2;

    // capacityFrames: a power of two.
    explicit OutputRing(size_t capacityFrames = 8192)
        : data_(capacityFrames * kChannels), mask_(capacityFrames - 1) {}

    size_t capacity() const { return mask_ + 1; }

    // Writer: how many frames fit now, and appending up to that many; returns how many went in.
    size_t writable() const {
        return capacity() -
               (write_.load(std::memory_order_relaxed) - read_.load(std::memory_order_acquire));
    }
    size_t write(const float* frames, size_t count) {
        const uint64_t w = write_.load(std::memory_order_relaxed);
        count = std::min(count, writable());
        for (size_t i = 0; i < count; ++i)
            for (size_t c = 0; c < kChannels; ++c)
                data_[((w + i) & mask_) * kChannels + c] = frames[i * kChannels + c];
        write_.store(w + count, std::memory_order_release);
        return count;
    }

    // Reader: how many frames wait, and taking up to `count` of them; returns how many it took.
    size_t readable() const {
        return write_.load(std::memory_order_acquire) - read_.load(std::memory_order_relaxed);
    }
    size_t read(float* frames, size_t count) {
        if (source_) {
            const size_t held = readable();
            if (held < count) source_->Refill(*this, count - held);
        }
        const uint64_t r = read_.load(std::memory_order_relaxed);
        count = std::min(count, readable());
        for (size_t i = 0; i < count; ++i)
            for (size_t c = 0; c < kChannels; ++c)
                frames[i * kChannels + c] = data_[((r + i) & mask_) * kChannels + c];
        read_.store(r + count, std::memory_order_release);
        return count;
    }

    // Frames the reader has taken since the ring was made: frame numbers for the output's stamp.
    uint64_t readCount() const { return read_.load(std::memory_order_acquire); }

    // Only while neither side runs.
    void clear() { read_.store(write_.load()); }
    // Only while no reader runs; null for none.
    void setSource(OutputSource* source) { source_ = source; }

  private:
    std::vector<float> data_;
    size_t mask_;
    std::atomic<uint64_t> write_{0};
    std::atomic<uint64_t> read_{0};
    OutputSource* source_ = nullptr;
};
