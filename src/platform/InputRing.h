#pragma once
// The continuous input, for the analyzers beside the scope: the capture thread appends every
// stereo frame the device delivers (the scope's one buffer drops what comes between its buffers;
// this ring does not), and any number of readers on other threads copy stretches of it by their
// frame numbers. No lock: one writer, frames kept in atomic words, and a reader learns afterwards
// whether the writer overtook the stretch it copied.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

class InputRing {
  public:
    // capacityFrames: rounded up to a power of two.
    explicit InputRing(size_t capacityFrames);

    size_t capacity() const { return mask_ + 1; }

    // The capture thread (one writer at a time): appends interleaved stereo values (left, right,
    // left, ...). An odd count leaves its last left value waiting for its right one.
    void write(const int16_t* values, size_t count);

    // Any thread: frames written since the ring was made; frame f of the stream is the f-th.
    uint64_t written() const { return written_.load(std::memory_order_acquire); }
    // Copies frames [from, from + frames) as interleaved stereo values into dest. False (dest then
    // holds nothing useful) when some of them are not written yet or were overwritten already.
    bool read(uint64_t from, size_t frames, int16_t* dest) const;

  private:
    size_t mask_;
    std::unique_ptr<std::atomic<uint32_t>[]> frames_;  // left in the low half, right in the high
    std::atomic<uint64_t> written_{0};
    // Frames the writer has begun to store: raised before it touches a slot.
    std::atomic<uint64_t> reserved_{0};
    // The writer's own: a left value whose right one has not come yet.
    bool halfFrame_ = false;
    uint16_t pendingLeft_ = 0;
};
