#include "platform/audio/PulseInput.h"

#include <pulse/pulseaudio.h>

#include <poll.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// What the stream asks of the source: pieces of about 46 ms.
constexpr uint32_t kFragmentFrames = 2048;
// A monitor's data comes as often as its sink renders, which can be every few milliseconds.
// While a stream runs, the loop's thread looks at its socket at most this often and takes all
// that has arrived in one go; a buffer waits at most this long for its last frames.
constexpr std::chrono::milliseconds kBatchInterval{40};

// A libpulse context on a main loop run by a thread of our own, which holds loopMutex_ except
// while it waits for its sockets. Callbacks run on that thread and report through Signal(); the
// UI thread waits for them with a deadline, holding loopMutex_ only while it calls libpulse.
class PulseConnection {
  public:
    PulseConnection() = default;
    ~PulseConnection() {
        if (!loop_) return;
        {
            std::lock_guard lock(loopMutex_);
            if (context_) {
                pa_context_set_state_callback(context_, nullptr, nullptr);
                pa_context_disconnect(context_);
                pa_context_unref(context_);
            }
            quit_ = true;
        }
        Wake();
        if (thread_.joinable()) thread_.join();
        pa_mainloop_free(loop_);
    }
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

    // Ready, refused (no server, or it said no), or no answer by the deadline.
    Connection Connect(Clock::time_point deadline) {
        loop_ = pa_mainloop_new();
        if (!loop_) return Connection::Refused;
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
        if (!WaitUntil(deadline, [this] {
                pa_context_state_t st = pa_context_get_state(context_);
                return st == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(st);
            }))
            return Connection::NoAnswer;
        return Locked([this] { return pa_context_get_state(context_) == PA_CONTEXT_READY; })
                   ? Connection::Ready
                   : Connection::Refused;
    }

    // From now on the loop gathers its socket's data for kBatchInterval between looks.
    void Batch() {
        std::lock_guard lock(loopMutex_);
        batch_ = true;
    }

    // From a callback on the loop's thread: something waited for may have happened.
    void Signal() {
        {
            std::lock_guard lock(mutex_);
            ++changes_;
        }
        changed_.notify_all();
    }

    static void OnChange(pa_context*, void* self) { static_cast<PulseConnection*>(self)->Signal(); }

    pa_context* context() { return context_; }

  private:
    void Run() {
        std::lock_guard lock(loopMutex_);
        while (!quit_)
            if (pa_mainloop_iterate(loop_, 1, nullptr) < 0) break;
    }

    // Cuts a gathering pause short and wakes the loop's wait for its sockets.
    void Wake() {
        {
            std::lock_guard lock(pauseMutex_);
            ++wakes_;
        }
        pause_.notify_all();
        pa_mainloop_wakeup(loop_);
    }

    // The loop's wait for its sockets, with its lock released. While batching, data first
    // gathers until kBatchInterval has passed since the last look, unless Wake() comes first.
    static int Poll(pollfd* fds, unsigned long count, int timeout, void* self) {
        auto* c = static_cast<PulseConnection*>(self);
        const bool batch = c->batch_ && !c->quit_;
        c->loopMutex_.unlock();
        if (batch) {
            std::unique_lock lock(c->pauseMutex_);
            const uint64_t seen = c->wakes_;
            c->pause_.wait_until(lock, c->lastLook_ + kBatchInterval,
                                 [&] { return c->wakes_ != seen; });
        }
        int r = ::poll(fds, static_cast<nfds_t>(count), timeout);
        c->lastLook_ = Clock::now();
        c->loopMutex_.lock();
        return r;
    }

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

struct Listing {
    PulseConnection* connection = nullptr;
    ServerSources sources;
    bool haveServerInfo = false;
    bool haveSources = false;
};

void OnServerInfo(pa_context*, const pa_server_info* info, void* self) {
    auto* l = static_cast<Listing*>(self);
    if (info && info->default_source_name) l->sources.defaultSource = info->default_source_name;
    l->haveServerInfo = true;
    l->connection->Signal();
}

void OnSourceInfo(pa_context*, const pa_source_info* info, int eol, void* self) {
    auto* l = static_cast<Listing*>(self);
    if (eol != 0 || !info) {
        l->haveSources = true;
        l->connection->Signal();
        return;
    }
    l->sources.sources.push_back({info->name ? info->name : "",
                                  info->description ? info->description : "",
                                  info->monitor_of_sink != PA_INVALID_INDEX});
}

// A record stream on one source, writing each delivered piece into the buffer.
class PulseDevice : public InputDevice {
  public:
    explicit PulseDevice(CaptureBuffer& buffer) : buffer_(buffer) {}
    ~PulseDevice() override {
        reset();
        if (stream_) connection_.Locked([this] { pa_stream_unref(stream_); });
    }

    bool Open(const std::string& source, const WaveFormat& format, Clock::time_point deadline) {
        if (connection_.Connect(deadline) != PulseConnection::Connection::Ready) return false;
        const pa_sample_spec spec{PA_SAMPLE_S16LE, static_cast<uint32_t>(format.samplesPerSecond),
                                  static_cast<uint8_t>(format.channels)};
        bool connecting = connection_.Locked([&] {
            stream_ = pa_stream_new(connection_.context(), "Oscilloscope input", &spec, nullptr);
            if (!stream_) return false;
            pa_stream_set_state_callback(stream_, &PulseDevice::OnState, this);
            pa_stream_set_read_callback(stream_, &PulseDevice::OnRead, this);
            pa_buffer_attr attr{};
            attr.maxlength = static_cast<uint32_t>(-1);
            attr.fragsize = kFragmentFrames * static_cast<uint32_t>(pa_frame_size(&spec));
            attr.tlength = attr.prebuf = attr.minreq = static_cast<uint32_t>(-1);
            return pa_stream_connect_record(stream_, source.empty() ? nullptr : source.c_str(),
                                            &attr, PA_STREAM_ADJUST_LATENCY) == 0;
        });
        if (!connecting) return false;
        connection_.WaitUntil(deadline, [this] {
            pa_stream_state_t st = pa_stream_get_state(stream_);
            return st == PA_STREAM_READY || !PA_STREAM_IS_GOOD(st);
        });
        if (!connection_.Locked([this] { return pa_stream_get_state(stream_) == PA_STREAM_READY; }))
            return false;
        connection_.Batch();
        return true;
    }

    // The stream records from the moment it is connected; what arrives before a buffer is
    // queued is dropped by the buffer.
    bool start() override { return true; }

    void reset() override {
        if (!stream_ || disconnected_) return;
        disconnected_ = true;
        connection_.Locked([this] {
            pa_stream_set_read_callback(stream_, nullptr, nullptr);
            pa_stream_set_state_callback(stream_, nullptr, nullptr);
            pa_stream_disconnect(stream_);
        });
    }

  private:
    static void OnState(pa_stream*, void* self) {
        static_cast<PulseDevice*>(self)->connection_.Signal();
    }

    static void OnRead(pa_stream* s, size_t, void* self) {
        auto* d = static_cast<PulseDevice*>(self);
        const void* data = nullptr;
        size_t bytes = 0;
        while (pa_stream_readable_size(s) > 0) {
            if (pa_stream_peek(s, &data, &bytes) < 0 || bytes == 0) return;
            // A hole in the stream (data null) carries nothing to record.
            if (data) d->buffer_.write(static_cast<const int16_t*>(data), bytes / 2);
            pa_stream_drop(s);
        }
    }

    CaptureBuffer& buffer_;
    PulseConnection connection_;
    pa_stream* stream_ = nullptr;
    bool disconnected_ = false;
};

}  // namespace

ServerAnswer ListPulseSources(std::chrono::milliseconds limit) {
    const Clock::time_point deadline = Clock::now() + limit;
    // Declared first, destroyed last: the connection's end stops the callbacks that fill it.
    Listing listing;
    PulseConnection connection;
    listing.connection = &connection;
    switch (connection.Connect(deadline)) {
        case PulseConnection::Connection::Ready:
            break;
        case PulseConnection::Connection::Refused:
            return {};
        case PulseConnection::Connection::NoAnswer:
            return {std::nullopt, true};
    }
    connection.Locked([&] {
        if (pa_operation* op =
                pa_context_get_server_info(connection.context(), &OnServerInfo, &listing))
            pa_operation_unref(op);
        if (pa_operation* op =
                pa_context_get_source_info_list(connection.context(), &OnSourceInfo, &listing))
            pa_operation_unref(op);
    });
    if (!connection.WaitUntil(deadline,
                              [&] { return listing.haveServerInfo && listing.haveSources; }))
        return {std::nullopt, true};
    return {listing.sources, false};
}

std::unique_ptr<InputDevice> OpenPulseSource(const std::string& source, const WaveFormat& format,
                                             CaptureBuffer& buffer,
                                             std::chrono::milliseconds limit) {
    auto device = std::make_unique<PulseDevice>(buffer);
    if (!device->Open(source, format, Clock::now() + limit)) return nullptr;
    return device;
}
