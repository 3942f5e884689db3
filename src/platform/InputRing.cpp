#include "platform/InputRing.h"

#include <bit>

InputRing::InputRing(size_t capacityFrames)
    : mask_(std::bit_ceil(capacityFrames < 2 ? size_t{2} : capacityFrames) - 1),
      frames_(new std::atomic<uint32_t>[mask_ + 1]) {
    for (size_t i = 0; i <= mask_; ++i) frames_[i].store(0, std::memory_order_relaxed);
}

void InputRing::write(const int16_t* values, size_t count) {
    uint64_t at = written_.load(std::memory_order_relaxed);
    // Announce the slots about to be reused before reusing them, so a reader copying them learns.
    reserved_.store(at + (count + (halfFrame_ ? 1 : 0)) / 2, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    size_t i = 0;
    auto put = [&](uint16_t left, uint16_t right) {
        frames_[at++ & mask_].store(static_cast<uint32_t>(left) | static_cast<uint32_t>(right)
                                                                      << 16,
                                    std::memory_order_relaxed);
    };
    if (halfFrame_ && count > 0) {
        put(pendingLeft_, static_cast<uint16_t>(values[0]));
        halfFrame_ = false;
        i = 1;
    }
    for (; i + 1 < count; i += 2)
        put(static_cast<uint16_t>(values[i]), static_cast<uint16_t>(values[i + 1]));
    if (i < count) {
        pendingLeft_ = static_cast<uint16_t>(values[i]);
        halfFrame_ = true;
    }
    written_.store(at, std::memory_order_release);
}

bool InputRing::read(uint64_t from, size_t frames, int16_t* dest) const {
    uint64_t end = written_.load(std::memory_order_acquire);
    // Written so that no sum wraps: a stretch "before frame 0" is refused, not read.
    if (frames > capacity() || from > end || frames > end - from || end - from > capacity())
        return false;
    for (size_t i = 0; i < frames; ++i) {
        uint32_t v = frames_[(from + i) & mask_].load(std::memory_order_relaxed);
        dest[2 * i] = static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFF));
        dest[2 * i + 1] = static_cast<int16_t>(static_cast<uint16_t>(v >> 16));
    }
    // Had the writer begun to reuse a slot of the stretch, the copy may hold its value, and then
    // (the fences pairing) this load sees the reservation it made before.
    std::atomic_thread_fence(std::memory_order_acquire);
    return reserved_.load(std::memory_order_relaxed) - from <= capacity();
}
