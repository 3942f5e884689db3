#pragma once
// The one queued buffer, shared by the UI thread (queue, done bit, take, return on reset, shut
// down) and a device's delivering thread (write; the test signal also waits for a queued buffer).
// Whole buffers are handed over: the UI thread reads only after the done bit is set. Writing never
// takes a lock, so a sound library's real-time callback may write directly; the writer calls the
// done handler on its own thread when the buffer becomes full. Data written while no buffer is
// queued is dropped, as a device records only into a queued buffer.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/InputRing.h"
#include "platform/StreamStamp.h"

class CaptureBuffer {
  public:
    using Clock = std::chrono::steady_clock;

    struct Queued {
        size_t values = 0;  // values still wanted; 0 once shut down
        Clock::time_point queuedAt;
    };

    // capacity: the most values one buffer may hold.
    CaptureBuffer(size_t capacity, std::function<void()> onDone);
    // Also hands every write, queued buffer or not, to this ring until shut down. Set before the
    // device starts writing.
    void setContinuousRing(InputRing* ring) { ring_ = ring; }

    // UI thread.
    void queue(size_t values);
    bool done() const;
    // Copies up to `values` recorded values of a done buffer; returns how many.
    size_t take(int16_t* dest, size_t values);
    // A queued buffer comes back marked done with what it holds (reset).
    void returnQueued();
    // Releases the writer for good: later writes are dropped, waits return at once. When it
    // returns, no write is in progress.
    void shutDown();

    // The delivering thread (one at a time).
    // Blocks until a buffer is queued and not yet full, or until shut down.
    Queued waitForQueued();
    // Blocks until the time point; false when shut down first.
    bool waitUntil(Clock::time_point t);
    bool isShutDown() const;
    // Appends to the queued buffer (the excess is dropped); a full buffer becomes done.
    void write(const int16_t* data, size_t values);
    // The sound picked up at atNs is the continuous ring's next frame; latencyNs is what the
    // device holds behind it (see SoundInput::stamp).
    void publishStamp(int64_t atNs, int64_t latencyNs);
    // The device went away: nothing it delivers from now on is kept, and the done handler hears.
    void markLost();

    // Any thread.
    bool lost() const { return lost_.load(); }
    std::optional<StreamStamp> stamp() const { return stamp_.Read(); }

  private:
    enum State : int { kIdle, kQueued, kDone };

    // Waits until a write that may have seen the buffer queued has finished.
    void WaitForWriter() const;

    std::vector<int16_t> data_;
    // wanted_ and filled_ belong to the writer while the state is kQueued, else to the UI thread.
    size_t wanted_ = 0;
    size_t filled_ = 0;
    std::atomic<int> state_{kIdle};
    std::atomic<bool> shutDown_{false};
    std::atomic<bool> writing_{false};
    std::function<void()> onDone_;
    InputRing* ring_ = nullptr;
    std::atomic<bool> lost_{false};
    StreamStampSlot stamp_;

    // Only for the waits of a writer that runs its own thread (never taken by write()).
    mutable std::mutex waitMutex_;
    std::condition_variable wake_;
    Clock::time_point queuedAt_;
};
