#pragma once
// The one queued buffer, shared by the UI thread (queue, done bit, take, reset) and a device's
// capture thread (wait for a queued buffer, write into it). The capture thread writes; when the
// buffer is full it sets the done bit and calls the done handler on its own thread. Whole buffers
// are handed over: the UI thread reads only after the done bit is set.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

class CaptureBuffer {
  public:
    using Clock = std::chrono::steady_clock;

    struct Queued {
        size_t values = 0;  // values still wanted; 0 once shut down
        Clock::time_point queuedAt;
    };

    // capacity: the most values one buffer may hold.
    CaptureBuffer(size_t capacity, std::function<void()> onDone);

    // UI thread.
    void queue(size_t values);
    bool done() const;
    // Copies up to `values` recorded values of a done buffer; returns how many.
    size_t take(int16_t* dest, size_t values);
    // A queued buffer comes back marked done with what it holds (reset).
    void returnQueued();
    // Releases the capture thread for good: its waits return at once.
    void shutDown();

    // Capture thread.
    // Blocks until a buffer is queued and not yet full, or until shut down.
    Queued waitForQueued();
    // Blocks until the time point; false when shut down first.
    bool waitUntil(Clock::time_point t);
    bool isShutDown() const;
    // Appends to the queued buffer (the excess is dropped); a full buffer becomes done.
    void write(const int16_t* data, size_t values);

  private:
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<int16_t> data_;
    size_t wanted_ = 0;
    size_t filled_ = 0;
    bool queued_ = false;
    bool done_ = false;
    bool shutDown_ = false;
    Clock::time_point queuedAt_;
    std::function<void()> onDone_;
};
