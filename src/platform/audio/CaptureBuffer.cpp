#include "platform/audio/CaptureBuffer.h"

#include <algorithm>
#include <thread>

CaptureBuffer::CaptureBuffer(size_t capacity, std::function<void()> onDone)
    : data_(capacity), onDone_(std::move(onDone)) {}

void CaptureBuffer::WaitForWriter() const {
    // A write copies at most one buffer: this spins for microseconds at most.
    while (writing_.load()) std::this_thread::yield();
}

void CaptureBuffer::queue(size_t values) {
    // A buffer still queued is dropped; its writer must be done with the counts first.
    state_.store(kIdle);
    WaitForWriter();
    {
        std::lock_guard lock(waitMutex_);
        wanted_ = std::min(values, data_.size());
        filled_ = 0;
        queuedAt_ = Clock::now();
        state_.store(wanted_ > 0 ? kQueued : kIdle);
    }
    wake_.notify_all();
}

bool CaptureBuffer::done() const {
    return state_.load() == kDone;
}

size_t CaptureBuffer::take(int16_t* dest, size_t values) {
    if (state_.load() != kDone) return 0;
    size_t n = std::min(values, filled_);
    std::copy_n(data_.begin(), n, dest);
    state_.store(kIdle);
    return n;
}

void CaptureBuffer::returnQueued() {
    int queued = kQueued;
    if (!state_.compare_exchange_strong(queued, kDone)) return;
    WaitForWriter();
    if (onDone_ && !shutDown_.load()) onDone_();
}

void CaptureBuffer::shutDown() {
    {
        std::lock_guard lock(waitMutex_);
        shutDown_.store(true);
    }
    wake_.notify_all();
    WaitForWriter();
}

CaptureBuffer::Queued CaptureBuffer::waitForQueued() {
    std::unique_lock lock(waitMutex_);
    wake_.wait(lock, [this] { return shutDown_.load() || state_.load() == kQueued; });
    if (shutDown_.load()) return {};
    return {wanted_ - filled_, queuedAt_};
}

bool CaptureBuffer::waitUntil(Clock::time_point t) {
    std::unique_lock lock(waitMutex_);
    return !wake_.wait_until(lock, t, [this] { return shutDown_.load(); });
}

bool CaptureBuffer::isShutDown() const {
    return shutDown_.load();
}

void CaptureBuffer::write(const int16_t* data, size_t values) {
    if (lost_.load()) return;
    // Announce the write before looking at the state (both sequentially consistent): the UI
    // thread, having changed the state, then sees the write in progress and waits for it.
    writing_.store(true);
    bool nowDone = false;
    // Inside the announced write, so once shut down a closing device no longer writes the ring
    // and the next device is its only writer.
    if (ring_ && !shutDown_.load()) ring_->write(data, values);
    if (!shutDown_.load() && state_.load() == kQueued) {
        size_t n = std::min(values, wanted_ - filled_);
        std::copy_n(data, n, data_.begin() + static_cast<std::ptrdiff_t>(filled_));
        filled_ += n;
        int queued = kQueued;
        if (filled_ == wanted_) nowDone = state_.compare_exchange_strong(queued, kDone);
    }
    writing_.store(false);
    if (nowDone && onDone_) onDone_();
}

void CaptureBuffer::publishStamp(int64_t atNs, int64_t latencyNs) {
    if (!ring_ || shutDown_.load()) return;
    stamp_.Publish({ring_->written(), atNs, latencyNs});
}

void CaptureBuffer::markLost() {
    if (lost_.exchange(true)) return;
    // Told like a finished buffer: the UI thread then looks and finds the device gone.
    if (onDone_ && !shutDown_.load()) onDone_();
}
