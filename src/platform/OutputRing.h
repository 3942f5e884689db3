#pragma once
// The frames on their way to the sound output: one writer (the generator's render thread) and
// one reader (the output device's thread), interleaved stereo float at full scale 1. Neither side
// ever takes a lock or allocates; each owns its own index and publishes it with release/acquire.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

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
        const uint64_t r = read_.load(std::memory_order_relaxed);
        count = std::min(count, readable());
        for (size_t i = 0; i < count; ++i)
            for (size_t c = 0; c < kChannels; ++c)
                frames[i * kChannels + c] = data_[((r + i) & mask_) * kChannels + c];
        read_.store(r + count, std::memory_order_release);
        return count;
    }

    // Only while neither side runs.
    void clear() { read_.store(write_.load()); }

  private:
    std::vector<float> data_;
    size_t mask_;
    std::atomic<uint64_t> write_{0};
    std::atomic<uint64_t> read_{0};
};
