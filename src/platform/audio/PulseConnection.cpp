/*
 * Runs a libpulse main loop on its own thread and shares it with the UI thread through loopMutex_.
 * Connect builds the loop and context, starts the thread, then waits for the context to settle.
 * The thread iterates holding loopMutex_ and releases it only inside Poll while waiting on
 * sockets, so UI calls made through Locked never run alongside libpulse. Callbacks bump changes_
 * through Signal to wake waiters. Wake bumps wakes_ to end a batching pause and interrupts the
 * poll.
 */
#include "platform/audio/PulseConnection.h"

#include <poll.h>

PulseConnection::~PulseConnection() {
    // Connect never ran or could not make a loop: there is nothing to tear down.
    if (!loop_) return;
    {
        std::lock_guard lock(loopMutex_);
        if (context_) {
            // The callback goes first so disconnecting does not call OnChange on an object being
            // destroyed.
            pa_context_set_state_callback(context_, nullptr, nullptr);
            pa_context_disconnect(context_);
            pa_context_unref(context_);
        }
        // Run sees quit_ at its next check, and Wake below cuts short any pause or poll it is
        // blocked in.
        quit_ = true;
    }
    Wake();
    if (thread_.joinable()) thread_.join();
    // Freed only after the thread has left the loop.
    pa_mainloop_free(loop_);
}

PulseConnection::Connection PulseConnection::Connect(Clock::time_point deadline) {
    loop_ = pa_mainloop_new();
    if (!loop_) return Connection::Refused;
    // Replacing the loop's poll lets the lock be released during socket waits.
    pa_mainloop_set_poll_func(loop_, &PulseConnection::Poll, this);
    pa_proplist* props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "QM-7104");
    pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, "production");
    context_ = pa_context_new_with_proplist(pa_mainloop_get_api(loop_), "QM-7104", props);
    pa_proplist_free(props);
    if (!context_) return Connection::Refused;
    pa_context_set_state_callback(context_, &PulseConnection::OnChange, this);
    // Never start a server of our own: no server means the ALSA devices are listed.
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return Connection::Refused;
    thread_ = std::thread([this] { Run(); });
    // NoAnswer when the context neither became ready nor failed by the deadline.
    if (!WaitUntil(deadline, [this] {
            pa_context_state_t st = pa_context_get_state(context_);
            return st == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(st);
        }))
        return Connection::NoAnswer;
    return Locked([this] { return pa_context_get_state(context_) == PA_CONTEXT_READY; })
               ? Connection::Ready
               : Connection::Refused;
}

void PulseConnection::Batch() {
    std::lock_guard lock(loopMutex_);
    batch_ = true;
}

void PulseConnection::Signal() {
    {
        std::lock_guard lock(mutex_);
        ++changes_;
    }
    changed_.notify_all();
}

void PulseConnection::OnChange(pa_context* c, void* self) {
    auto* me = static_cast<PulseConnection*>(self);
    if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(c))) me->lost = true;
    me->Signal();
}

void PulseConnection::Run() {
    std::lock_guard lock(loopMutex_);
    // Each iteration blocks until something happens; an error ends the thread.
    while (!quit_)
        if (pa_mainloop_iterate(loop_, 1, nullptr) < 0) break;
}

// Cuts a gathering pause short and wakes the loop's wait for its sockets.
void PulseConnection::Wake() {
    {
        std::lock_guard lock(pauseMutex_);
        ++wakes_;
    }
    pause_.notify_all();
    pa_mainloop_wakeup(loop_);
}

// The loop's wait for its sockets, with its lock released. While batching, data first gathers
// until kBatchInterval has passed since the last look, unless Wake() comes first.
int PulseConnection::Poll(pollfd* fds, unsigned long count, int timeout, void* self) {
    auto* c = static_cast<PulseConnection*>(self);
    // Read while the loop's lock is still held.
    const bool batch = c->batch_ && !c->quit_;
    c->loopMutex_.unlock();
    if (batch) {
        std::unique_lock lock(c->pauseMutex_);
        const uint64_t seen = c->wakes_;
        // With the last look 10 ms ago this waits up to 30 ms more; on the first pass lastLook_ is
        // the clock's epoch, so no wait happens.
        c->pause_.wait_until(lock, c->lastLook_ + kBatchInterval,
                             [&] { return c->wakes_ != seen; });
    }
    int r = ::poll(fds, static_cast<nfds_t>(count), timeout);
    c->lastLook_ = Clock::now();
    // Relocked before returning, as the loop carries on under its lock.
    c->loopMutex_.lock();
    return r;
}
