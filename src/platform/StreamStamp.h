#pragma once
// Where a sound stream meets the outside world, as its device reports it: frame `frame` of the
// stream is heard (an output) or was picked up (an input) at steady-clock time `atNs`, and the
// device's own delay, `latencyNs`, is what lies between that and the stream's end we touch (what
// an output holds ahead of the sound; what an input holds behind it). Published by the device's
// thread after each piece it moves, read by the UI thread, with no lock and no allocation.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>

struct StreamStamp {
    uint64_t frame = 0;
    int64_t atNs = 0;
    int64_t latencyNs = 0;

    static int64_t Now() {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    double LatencySeconds() const { return static_cast<double>(latencyNs) * 1e-9; }
};

// Frame k of an output arrives through a thru as input frame k + this (as a fractional frame),
// given both streams' stamps and the common rate.
inline double StreamOffsetFrames(const StreamStamp& output, const StreamStamp& input,
                                 double rate) {
    return static_cast<double>(input.frame) - static_cast<double>(output.frame) +
           static_cast<double>(output.atNs - input.atNs) * 1e-9 * rate;
}

// One writer, any readers: a sequence count around the three words, so a reader that raced the
// writer tries again (the writer publishes every few milliseconds; a retry is rare and short).
class StreamStampSlot {
  public:
    void Publish(const StreamStamp& s) {
        const uint32_t q = seq_.load(std::memory_order_relaxed);
        seq_.store(q + 1, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_release);
        frame_.store(s.frame, std::memory_order_relaxed);
        at_.store(s.atNs, std::memory_order_relaxed);
        latency_.store(s.latencyNs, std::memory_order_relaxed);
        seq_.store(q + 2, std::memory_order_release);
    }
    // Nothing before the first Publish, or after Clear.
    std::optional<StreamStamp> Read() const {
        for (;;) {
            const uint32_t q = seq_.load(std::memory_order_acquire);
            if (q == 0) return std::nullopt;
            if (q & 1u) continue;
            StreamStamp s{frame_.load(std::memory_order_relaxed), at_.load(std::memory_order_relaxed),
                          latency_.load(std::memory_order_relaxed)};
            std::atomic_thread_fence(std::memory_order_acquire);
            if (seq_.load(std::memory_order_relaxed) == q) return s;
        }
    }
    // Only while the writer does not run.
    void Clear() { seq_.store(0, std::memory_order_release); }

  private:
    std::atomic<uint32_t> seq_{0};
    std::atomic<uint64_t> frame_{0};
    std::atomic<int64_t> at_{0};
    std::atomic<int64_t> latency_{0};
};
