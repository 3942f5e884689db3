#pragma once
// A connection to the sound server through libpulse, shared by the input and the output: a
// context on a main loop run by a thread of our own, waits on the server with a deadline, and
// word when the server went away. Called on the UI thread; callbacks run on the loop's thread.

#include <pulse/pulseaudio.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

struct pollfd;

// Every stream stays on the device it was opened on: when that device goes away the stream fails
// and the instrument says so, instead of the server moving a test signal to the speakers. The
// server keeps the stream's timing up to date by itself, so its latency is known without asking.
inline constexpr pa_stream_flags_t kStreamFlags = static_cast<pa_stream_flags_t>(
    PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE | PA_STREAM_INTERPOLATE_TIMING |
    PA_STREAM_AUTO_TIMING_UPDATE);

// The loop's thread holds loopMutex_ except while it waits for its sockets. Callbacks report
// through Signal(); the UI thread waits for them with a deadline, holding loopMutex_ only while it
// calls libpulse.
class PulseConnection {
  public:
    using Clock = std::chrono::steady_clock;

    // While batching, the loop's thread looks at its socket at most this often and takes all that
    // has arrived in one go (a monitor's data comes as often as its sink renders, which can be
    // every few milliseconds).
    static constexpr std::chrono::milliseconds kBatchInterval{40};

    PulseConnection() = default;
    ~PulseConnection();
    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;

    // Runs f under the loop's lock, then has the loop act on what f asked for.
    template <typename F>
    auto Locked(F f) {
        struct Unlock {
            PulseConnection* c;
            ~Unlock() {
                c->loopMutex_.unlock();
                c->Wake();
            }
        };
        loopMutex_.lock();
        Unlock unlock{this};
        return f();
    }

    // Waits until done() (called under the loop's lock) holds, or the deadline passes.
    template <typename F>
    bool WaitUntil(Clock::time_point deadline, F done) {
        std::unique_lock lock(mutex_);
        for (;;) {
            // Taken before the check, so that a change during the check is not missed.
            uint64_t seen = changes_;
            lock.unlock();
            bool ok = Locked(done);
            lock.lock();
            if (ok) return true;
            if (!changed_.wait_until(lock, deadline, [&] { return changes_ != seen; }))
                return false;
        }
    }

    enum class Connection { Ready, Refused, NoAnswer };

    // Ready, refused (no server, or it said no), or no answer by the deadline. Never starts a
    // server of its own.
    Connection Connect(Clock::time_point deadline);

    // From now on the loop gathers its socket's data for kBatchInterval between looks.
    void Batch();

    // From a callback on the loop's thread: something waited for may have happened.
    void Signal();

    pa_context* context() { return context_; }

    // Asks for the server's information and one of its device lists (`list` is
    // pa_context_get_source_info_list or pa_context_get_sink_info_list); `server` and `device` see
    // each answer on the loop's thread. True once both are in by the deadline; after a false no
    // callback comes any more.
    template <typename Info, typename OnServer, typename OnDevice>
    bool ListDevices(Clock::time_point deadline,
                     pa_operation* (*list)(pa_context*,
                                           void (*)(pa_context*, const Info*, int, void*), void*),
                     OnServer server, OnDevice device) {
        struct Answers {
            PulseConnection* connection;
            OnServer& server;
            OnDevice& device;
            bool haveServer = false;
            bool haveList = false;
        } answers{this, server, device};
        auto onServer = [](pa_context*, const pa_server_info* info, void* self) {
            auto* a = static_cast<Answers*>(self);
            if (info) a->server(*info);
            a->haveServer = true;
            a->connection->Signal();
        };
        auto onDevice = [](pa_context*, const Info* info, int eol, void* self) {
            auto* a = static_cast<Answers*>(self);
            if (eol == 0 && info) {
                a->device(*info);
                return;
            }
            a->haveList = true;
            a->connection->Signal();
        };
        pa_operation* ops[2] = {};
        Locked([&] {
            ops[0] = pa_context_get_server_info(context_, onServer, &answers);
            ops[1] = list(context_, onDevice, &answers);
        });
        const bool done =
            WaitUntil(deadline, [&] { return answers.haveServer && answers.haveList; });
        // The answers end here: an operation still running must not call back into them.
        Locked([&] {
            for (pa_operation* op : ops) {
                if (!op) continue;
                if (pa_operation_get_state(op) == PA_OPERATION_RUNNING) pa_operation_cancel(op);
                pa_operation_unref(op);
            }
        });
        return done;
    }

    // Set once the connection to the server failed after it was made (the server stopped).
    std::atomic<bool> lost{false};

  private:
    static void OnChange(pa_context* c, void* self);
    static int Poll(pollfd* fds, unsigned long count, int timeout, void* self);
    void Run();
    void Wake();

    pa_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    std::thread thread_;
    std::recursive_mutex loopMutex_;
    bool quit_ = false;
    bool batch_ = false;
    Clock::time_point lastLook_;
    std::mutex pauseMutex_;
    std::condition_variable pause_;
    uint64_t wakes_ = 0;
    std::mutex mutex_;
    std::condition_variable changed_;
    uint64_t changes_ = 0;
};
