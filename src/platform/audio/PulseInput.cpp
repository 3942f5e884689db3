#include "platform/audio/PulseInput.h"

#include <pulse/pulseaudio.h>

#include <condition_variable>
#include <mutex>

namespace {

using Clock = std::chrono::steady_clock;

// The server delivers in pieces of this many frames (about 46 ms): the stream thread wakes no
// more often, and a buffer waits at most this long for its first frames.
constexpr uint32_t kFragmentFrames = 2048;

// A libpulse context on a threaded main loop. Callbacks run on the loop's thread and report
// through Signal(); the UI thread waits for them with a deadline, holding the loop's lock only
// while it calls libpulse.
class PulseConnection {
  public:
    PulseConnection() = default;
    ~PulseConnection() {
        if (!loop_) return;
        pa_threaded_mainloop_lock(loop_);
        if (context_) {
            pa_context_set_state_callback(context_, nullptr, nullptr);
            pa_context_disconnect(context_);
            pa_context_unref(context_);
        }
        pa_threaded_mainloop_unlock(loop_);
        pa_threaded_mainloop_stop(loop_);
        pa_threaded_mainloop_free(loop_);
    }
    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;

    // Runs f under the loop's lock.
    template <typename F>
    auto Locked(F f) {
        pa_threaded_mainloop_lock(loop_);
        struct Unlock {
            pa_threaded_mainloop* loop;
            ~Unlock() { pa_threaded_mainloop_unlock(loop); }
        } unlock{loop_};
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

    bool Connect(Clock::time_point deadline) {
        loop_ = pa_threaded_mainloop_new();
        if (!loop_) return false;
        pa_proplist* props = pa_proplist_new();
        pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "QM-7104");
        pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, "production");
        context_ =
            pa_context_new_with_proplist(pa_threaded_mainloop_get_api(loop_), "QM-7104", props);
        pa_proplist_free(props);
        if (!context_) return false;
        pa_context_set_state_callback(context_, &PulseConnection::OnChange, this);
        // Never start a server of our own: no server means the ALSA devices are listed.
        if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            return false;
        if (pa_threaded_mainloop_start(loop_) < 0) return false;
        return WaitUntil(deadline,
                         [this] {
                             pa_context_state_t st = pa_context_get_state(context_);
                             return st == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(st);
                         }) &&
               Locked([this] { return pa_context_get_state(context_) == PA_CONTEXT_READY; });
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
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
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
        if (!connection_.Connect(deadline)) return false;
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
        return connection_.Locked(
            [this] { return pa_stream_get_state(stream_) == PA_STREAM_READY; });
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

std::optional<ServerSources> ListPulseSources(std::chrono::milliseconds limit) {
    const Clock::time_point deadline = Clock::now() + limit;
    // Declared first, destroyed last: the connection's end stops the callbacks that fill it.
    Listing listing;
    PulseConnection connection;
    listing.connection = &connection;
    if (!connection.Connect(deadline)) return std::nullopt;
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
        return std::nullopt;
    return listing.sources;
}

std::unique_ptr<InputDevice> OpenPulseSource(const std::string& source, const WaveFormat& format,
                                             CaptureBuffer& buffer,
                                             std::chrono::milliseconds limit) {
    auto device = std::make_unique<PulseDevice>(buffer);
    if (!device->Open(source, format, Clock::now() + limit)) return nullptr;
    return device;
}
