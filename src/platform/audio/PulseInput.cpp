#include "platform/audio/PulseInput.h"

#include <pulse/pulseaudio.h>

#include "platform/audio/PulseConnection.h"

namespace {

using Clock = PulseConnection::Clock;

// What the stream asks of the source: pieces of about 46 ms.
constexpr uint32_t kFragmentFrames = 2048;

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
            pa_stream_set_moved_callback(stream_, &PulseDevice::OnMoved, this);
            pa_buffer_attr attr{};
            attr.maxlength = static_cast<uint32_t>(-1);
            attr.fragsize = kFragmentFrames * static_cast<uint32_t>(pa_frame_size(&spec));
            attr.tlength = attr.prebuf = attr.minreq = static_cast<uint32_t>(-1);
            return pa_stream_connect_record(stream_, source.empty() ? nullptr : source.c_str(),
                                            &attr, kStreamFlags) == 0;
        });
        if (!connecting) return false;
        connection_.WaitUntil(deadline, [this] {
            pa_stream_state_t st = pa_stream_get_state(stream_);
            return st == PA_STREAM_READY || !PA_STREAM_IS_GOOD(st);
        });
        if (!connection_.Locked([this] { return pa_stream_get_state(stream_) == PA_STREAM_READY; }))
            return false;
        connection_.Locked([this] { ready_ = true; });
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
            pa_stream_set_moved_callback(stream_, nullptr, nullptr);
            pa_stream_set_state_callback(stream_, nullptr, nullptr);
            pa_stream_disconnect(stream_);
        });
    }

  private:
    // A stream that fails once it was ready lost its source (unloaded, unplugged) or the server.
    static void OnState(pa_stream* s, void* self) {
        auto* d = static_cast<PulseDevice*>(self);
        if (d->ready_ && !PA_STREAM_IS_GOOD(pa_stream_get_state(s))) d->buffer_.markLost();
        d->connection_.Signal();
    }

    // The server moves a stream whose source went away despite DONT_MOVE (some versions do): that
    // source was never chosen, so the capture ends rather than record from it.
    static void OnMoved(pa_stream* s, void* self) {
        auto* d = static_cast<PulseDevice*>(self);
        d->buffer_.markLost();
        pa_operation* op = pa_stream_cork(s, 1, nullptr, nullptr);
        if (op) pa_operation_unref(op);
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
        // All that was delivered is in: what the source and the server still hold is the
        // latency (from the last timing update, interpolated; none before the first).
        pa_usec_t usec = 0;
        int negative = 0;
        if (pa_stream_get_latency(s, &usec, &negative) == 0) {
            const int64_t held = (negative ? -1 : 1) * static_cast<int64_t>(usec) * 1000;
            d->buffer_.publishStamp(StreamStamp::Now() - held, held);
        }
    }

    CaptureBuffer& buffer_;
    PulseConnection connection_;
    pa_stream* stream_ = nullptr;
    bool disconnected_ = false;
    bool ready_ = false;  // the loop's thread reads it, under the loop's lock
};

}  // namespace

ServerAnswer ListPulseSources(std::chrono::milliseconds limit) {
    const Clock::time_point deadline = Clock::now() + limit;
    ServerSources sources;
    PulseConnection connection;
    switch (connection.Connect(deadline)) {
        case PulseConnection::Connection::Ready:
            break;
        case PulseConnection::Connection::Refused:
            return {};
        case PulseConnection::Connection::NoAnswer:
            return {std::nullopt, true};
    }
    const bool answered = connection.ListDevices(
        deadline, &pa_context_get_source_info_list,
        [&](const pa_server_info& info) {
            if (info.default_source_name) sources.defaultSource = info.default_source_name;
        },
        [&](const pa_source_info& info) {
            sources.sources.push_back({info.name ? info.name : "",
                                       info.description ? info.description : "",
                                       info.monitor_of_sink != PA_INVALID_INDEX});
        });
    if (!answered) return {std::nullopt, true};
    return {sources, false};
}

std::unique_ptr<InputDevice> OpenPulseSource(const std::string& source, const WaveFormat& format,
                                             CaptureBuffer& buffer,
                                             std::chrono::milliseconds limit) {
    auto device = std::make_unique<PulseDevice>(buffer);
    if (!device->Open(source, format, Clock::now() + limit)) return nullptr;
    return device;
}
