#include "platform/audio/PulseOutput.h"

#include <pulse/pulseaudio.h>

#include <cstring>

#include "platform/audio/PulseConnection.h"

namespace {

using Clock = PulseConnection::Clock;

// The server's buffer ahead of the sound, about 100 ms, asked to be topped up in halves: each
// request wakes the stream's thread, which renders what is asked for on the spot. A change of
// the settings is heard that much later, well before a hand leaves the knob; a shorter buffer
// would wake the thread more often than the rest of the generator costs.
constexpr uint32_t kTargetFrames = 4410;   // 100 ms
constexpr uint32_t kRequestFrames = 2205;  // 50 ms
constexpr pa_sample_spec kSpec{PA_SAMPLE_FLOAT32LE, 44100, 2};

class Playback : public PulsePlayback {
  public:
    explicit Playback(OutputRing& ring) : ring_(ring) {}
    ~Playback() override {
        if (!stream_) return;
        connection_.Locked([this] {
            pa_stream_set_write_callback(stream_, nullptr, nullptr);
            pa_stream_set_underflow_callback(stream_, nullptr, nullptr);
            pa_stream_set_moved_callback(stream_, nullptr, nullptr);
            pa_stream_set_state_callback(stream_, nullptr, nullptr);
            pa_stream_disconnect(stream_);
            pa_stream_unref(stream_);
        });
    }

    bool Open(const std::string& sink, uint32_t targetFrames, Clock::time_point deadline) {
        if (connection_.Connect(deadline) != PulseConnection::Connection::Ready) return false;
        bool connecting = connection_.Locked([&] {
            stream_ = pa_stream_new(connection_.context(), "Signal generator", &kSpec, nullptr);
            if (!stream_) return false;
            pa_stream_set_state_callback(stream_, &Playback::OnState, this);
            pa_stream_set_write_callback(stream_, &Playback::OnWrite, this);
            pa_stream_set_underflow_callback(stream_, &Playback::OnUnderflow, this);
            pa_stream_set_moved_callback(stream_, &Playback::OnMoved, this);
            const uint32_t frame = static_cast<uint32_t>(pa_frame_size(&kSpec));
            pa_buffer_attr attr{};
            attr.maxlength = static_cast<uint32_t>(-1);
            attr.tlength = targetFrames * frame;
            attr.prebuf = static_cast<uint32_t>(-1);
            attr.minreq = kRequestFrames * frame;
            attr.fragsize = static_cast<uint32_t>(-1);
            return pa_stream_connect_playback(stream_, sink.empty() ? nullptr : sink.c_str(), &attr,
                                              kStreamFlags, nullptr, nullptr) == 0;
        });
        if (!connecting) return false;
        connection_.WaitUntil(deadline, [this] {
            pa_stream_state_t st = pa_stream_get_state(stream_);
            return st == PA_STREAM_READY || !PA_STREAM_IS_GOOD(st);
        });
        return connection_.Locked(
            [this] { return pa_stream_get_state(stream_) == PA_STREAM_READY; });
    }

    uint64_t Underruns() const override { return underruns_.load(); }
    bool Lost() const override { return lost_.load() || connection_.lost.load(); }
    std::optional<StreamStamp> Stamp() const override { return stamp_.Read(); }

  private:
    static void OnState(pa_stream* s, void* self) {
        auto* me = static_cast<Playback*>(self);
        if (!PA_STREAM_IS_GOOD(pa_stream_get_state(s))) me->lost_ = true;
        me->connection_.Signal();
    }

    // The server moves a stream whose sink went away to its fallback despite DONT_MOVE (some
    // versions do): that device was never chosen, so the stream falls silent and counts as lost.
    static void OnMoved(pa_stream* s, void* self) {
        auto* me = static_cast<Playback*>(self);
        me->lost_ = true;
        pa_operation* op = pa_stream_cork(s, 1, nullptr, nullptr);
        if (op) pa_operation_unref(op);
        me->connection_.Signal();
    }

    static void OnUnderflow(pa_stream*, void* self) { static_cast<Playback*>(self)->underruns_++; }

    // The server asks for `bytes`: all of it is written, the ring's frames first, silence after.
    static void OnWrite(pa_stream* s, size_t bytes, void* self) {
        auto* me = static_cast<Playback*>(self);
        while (bytes > 0) {
            void* data = nullptr;
            size_t n = bytes;
            if (pa_stream_begin_write(s, &data, &n) < 0 || !data || n == 0) return;
            const size_t frames = n / (2 * sizeof(float));
            if (frames == 0) {
                pa_stream_cancel_write(s);
                return;
            }
            auto* out = static_cast<float*>(data);
            // A lost stream plays nothing more, wherever the server put it.
            const size_t got = me->lost_.load() ? 0 : me->ring_.read(out, frames);
            if (got < frames) {
                std::memset(out + 2 * got, 0, (frames - got) * 2 * sizeof(float));
                me->underruns_++;
            }
            pa_stream_write(s, data, frames * 2 * sizeof(float), nullptr, 0, PA_SEEK_RELATIVE);
            bytes -= std::min(bytes, frames * 2 * sizeof(float));
        }
        // The last frame written is heard after the stream's latency (what the server and the
        // sink hold); the ring's next frame follows it.
        pa_usec_t usec = 0;
        int negative = 0;
        if (pa_stream_get_latency(s, &usec, &negative) == 0 && !negative) {
            const int64_t ahead = static_cast<int64_t>(usec) * 1000;
            me->stamp_.Publish({me->ring_.readCount(), StreamStamp::Now() + ahead, ahead});
        }
    }

    OutputRing& ring_;
    PulseConnection connection_;
    pa_stream* stream_ = nullptr;
    std::atomic<uint64_t> underruns_{0};
    std::atomic<bool> lost_{false};
    StreamStampSlot stamp_;
};

}  // namespace

std::optional<ServerSinks> ListPulseSinks(std::chrono::milliseconds limit) {
    const Clock::time_point deadline = Clock::now() + limit;
    ServerSinks sinks;
    PulseConnection connection;
    if (connection.Connect(deadline) != PulseConnection::Connection::Ready) return std::nullopt;
    const bool answered = connection.ListDevices(
        deadline, &pa_context_get_sink_info_list,
        [&](const pa_server_info& info) {
            if (info.default_sink_name) sinks.defaultSink = info.default_sink_name;
        },
        [&](const pa_sink_info& info) {
            sinks.sinks.push_back(
                {info.name ? info.name : "", info.description ? info.description : ""});
        });
    if (!answered) return std::nullopt;
    return sinks;
}

std::unique_ptr<PulsePlayback> OpenPulseSink(const std::string& sink, OutputRing& ring,
                                             std::chrono::milliseconds limit, int bufferMs) {
    auto playback = std::make_unique<Playback>(ring);
    const uint32_t target =
        bufferMs > 0 ? static_cast<uint32_t>(bufferMs) * kSpec.rate / 1000 : kTargetFrames;
    if (!playback->Open(sink, target, Clock::now() + limit)) return nullptr;
    return playback;
}
