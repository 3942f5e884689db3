/*
 * Runs a close on a detached thread and waits on a condition variable up to the limit, while a
 * global counter tracks closes not yet finished.
 */
#include "platform/audio/DeviceCloser.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {
std::atomic<int> running{0};

struct Finish {
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
};
}  // namespace

bool CloseWithin(std::function<void()> close, std::chrono::milliseconds limit) {
    // Shared, so a thread that finishes after the caller stopped waiting still has it to signal.
    auto finish = std::make_shared<Finish>();
    ++running;
    std::thread([finish, close = std::move(close)] {
        close();
        --running;
        {
            std::lock_guard lock(finish->mutex);
            finish->done = true;
        }
        finish->cv.notify_all();
    }).detach();
    std::unique_lock lock(finish->mutex);
    return finish->cv.wait_for(lock, limit, [&] { return finish->done; });
}

int ClosesInBackground() {
    return running.load();
}
