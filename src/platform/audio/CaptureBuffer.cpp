#include "platform/audio/CaptureBuffer.h"

#include <algorithm>

CaptureBuffer::CaptureBuffer(size_t capacity, std::function<void()> onDone)
    : data_(capacity), onDone_(std::move(onDone)) {}

void CaptureBuffer::queue(size_t values) {
    {
        std::lock_guard lock(mutex_);
        wanted_ = std::min(values, data_.size());
        filled_ = 0;
        queued_ = wanted_ > 0;
        done_ = false;
        queuedAt_ = Clock::now();
    }
    wake_.notify_all();
}

bool CaptureBuffer::done() const {
    std::lock_guard lock(mutex_);
    return done_;
}

size_t CaptureBuffer::take(int16_t* dest, size_t values) {
    std::lock_guard lock(mutex_);
    if (!done_) return 0;
    size_t n = std::min(values, filled_);
    std::copy_n(data_.begin(), n, dest);
    done_ = false;
    return n;
}

void CaptureBuffer::returnQueued() {
    bool returned = false;
    {
        std::lock_guard lock(mutex_);
        if (queued_) {
            queued_ = false;
            done_ = returned = true;
        }
    }
    if (returned && onDone_) onDone_();
}

void CaptureBuffer::shutDown() {
    {
        std::lock_guard lock(mutex_);
        shutDown_ = true;
    }
    wake_.notify_all();
}

CaptureBuffer::Queued CaptureBuffer::waitForQueued() {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [this] { return shutDown_ || queued_; });
    if (shutDown_) return {};
    return {wanted_ - filled_, queuedAt_};
}

bool CaptureBuffer::waitUntil(Clock::time_point t) {
    std::unique_lock lock(mutex_);
    return !wake_.wait_until(lock, t, [this] { return shutDown_; });
}

bool CaptureBuffer::isShutDown() const {
    std::lock_guard lock(mutex_);
    return shutDown_;
}

void CaptureBuffer::write(const int16_t* data, size_t values) {
    bool nowDone = false;
    {
        std::lock_guard lock(mutex_);
        if (!queued_ || shutDown_) return;
        size_t n = std::min(values, wanted_ - filled_);
        std::copy_n(data, n, data_.begin() + static_cast<std::ptrdiff_t>(filled_));
        filled_ += n;
        if (filled_ == wanted_) {
            queued_ = false;
            done_ = nowDone = true;
        }
    }
    if (nowDone && onDone_) onDone_();
}
