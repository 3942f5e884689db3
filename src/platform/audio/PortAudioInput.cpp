#include "platform/audio/PortAudioInput.h"

#include <alsa/asoundlib.h>
#include <fcntl.h>
#include <portaudio.h>
#include <unistd.h>

#include <cstdio>
#include <thread>

#include "platform/audio/TestSignal.h"

namespace {

// One buffer holds at most the sample array's capturable values.
constexpr size_t kBufferCapacity = 32800;
// Frames per blocking read: short enough that a reset waits only a few milliseconds.
constexpr unsigned long kReadFrames = 512;

void SilentAlsaError(const char*, int, const char*, int, const char*, ...) {}

// PortAudio's probing of ALSA, JACK and OSS writes its findings to stderr; the user's terminal
// is no place for them.
class QuietStderr {
  public:
    QuietStderr() {
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && devNull >= 0) ::dup2(devNull, STDERR_FILENO);
        if (devNull >= 0) ::close(devNull);
    }
    ~QuietStderr() {
        std::fflush(stderr);
        if (saved_ >= 0) {
            ::dup2(saved_, STDERR_FILENO);
            ::close(saved_);
        }
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

  private:
    int saved_ = -1;
};

// A PortAudio input stream read with blocking reads, a buffer's worth at a time, on its own
// thread. Between buffers nothing is read, as a device records only into a queued buffer.
class PortAudioDevice : public InputDevice {
  public:
    PortAudioDevice(CaptureBuffer& buffer, PaStream* stream, int channels)
        : buffer_(buffer), stream_(stream), channels_(channels) {}
    ~PortAudioDevice() override {
        reset();
        QuietStderr quiet;
        Pa_CloseStream(stream_);
    }

    bool start() override {
        if (thread_.joinable()) return true;
        if (Pa_StartStream(stream_) != paNoError) return false;
        thread_ = std::thread([this] { Run(); });
        return true;
    }

    void reset() override {
        buffer_.shutDown();
        if (thread_.joinable()) {
            thread_.join();
            Pa_AbortStream(stream_);
        }
    }

  private:
    void Run() {
        std::vector<int16_t> scratch(kReadFrames * static_cast<size_t>(channels_));
        for (;;) {
            CaptureBuffer::Queued q = buffer_.waitForQueued();
            size_t remaining = q.values;
            while (remaining > 0 && !buffer_.isShutDown()) {
                size_t frames =
                    std::min<size_t>(kReadFrames, (remaining + channels_ - 1) / channels_);
                PaError err = Pa_ReadStream(stream_, scratch.data(), frames);
                // A device that fails stops delivering; the capture's stall guard takes over.
                if (err != paNoError && err != paInputOverflowed) return;
                size_t values = std::min(remaining, frames * static_cast<size_t>(channels_));
                buffer_.write(scratch.data(), values);
                remaining -= values;
            }
            if (q.values == 0 || buffer_.isShutDown()) return;
        }
    }

    CaptureBuffer& buffer_;
    PaStream* stream_;
    int channels_;
    std::thread thread_;
};

}  // namespace

PortAudioInput::PortAudioInput() = default;

PortAudioInput::~PortAudioInput() {
    close(handle_);
    StopPortAudio();
}

void PortAudioInput::StartPortAudio() {
    if (portAudioUp_) return;
    static const bool alsaQuiet = [] {
        snd_lib_error_set_handler(SilentAlsaError);
        return true;
    }();
    (void)alsaQuiet;
    QuietStderr quiet;
    portAudioUp_ = Pa_Initialize() == paNoError;
}

void PortAudioInput::StopPortAudio() {
    if (!portAudioUp_) return;
    QuietStderr quiet;
    Pa_Terminate();
    portAudioUp_ = false;
}

void PortAudioInput::ListDevices() {
    devices_.clear();
    StartPortAudio();
    if (portAudioUp_) {
        PaDeviceIndex def = Pa_GetDefaultInputDevice();
        if (def != paNoDevice) {
            const PaDeviceInfo* info = Pa_GetDeviceInfo(def);
            if (info && info->maxInputChannels > 0)
                devices_.push_back({info->name, def});
            else
                def = paNoDevice;
        }
        PaDeviceIndex count = Pa_GetDeviceCount();
        for (PaDeviceIndex i = 0; i < count; ++i) {
            const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
            if (i != def && info && info->maxInputChannels > 0) devices_.push_back({info->name, i});
        }
    }
    devices_.push_back({kTestSignalName, kTestSignalIndex});
    listed_ = true;
}

int32_t PortAudioInput::deviceCount() {
    // PortAudio learns of devices plugged in since only when it starts again.
    if (handle_ == kNoWaveIn && listed_) StopPortAudio();
    if (handle_ == kNoWaveIn || !listed_) ListDevices();
    return static_cast<int32_t>(devices_.size());
}

std::string PortAudioInput::deviceName(int32_t deviceId) {
    if (!listed_) ListDevices();
    if (deviceId < 0 || deviceId >= static_cast<int32_t>(devices_.size())) return {};
    return devices_[static_cast<size_t>(deviceId)].name;
}

void PortAudioInput::setDoneHandler(std::function<void()> handler) {
    onDone_ = std::move(handler);
}

WaveInHandle PortAudioInput::open(int32_t deviceId, const WaveFormat& format) {
    // One device at a time, like the one buffer.
    if (handle_ != kNoWaveIn) return kNoWaveIn;
    if (format.formatTag != 1 || format.bitsPerSample != 16 || format.channels < 1 ||
        format.channels > 2 || format.blockAlign != 2 * format.channels ||
        format.samplesPerSecond <= 0)
        return kNoWaveIn;
    if (!listed_) ListDevices();
    if (deviceId < 0 || deviceId >= static_cast<int32_t>(devices_.size())) return kNoWaveIn;
    const Entry& entry = devices_[static_cast<size_t>(deviceId)];

    auto buffer = std::make_unique<CaptureBuffer>(kBufferCapacity, [this] {
        if (onDone_) onDone_();
    });
    std::unique_ptr<InputDevice> device;
    if (entry.paIndex == kTestSignalIndex) {
        if (format.channels != 2) return kNoWaveIn;
        device = std::make_unique<TestSignalDevice>(*buffer, format.samplesPerSecond);
    } else {
        const PaDeviceInfo* info = Pa_GetDeviceInfo(entry.paIndex);
        if (!info) return kNoWaveIn;
        PaStreamParameters params{};
        params.device = entry.paIndex;
        params.channelCount = format.channels;
        params.sampleFormat = paInt16;
        params.suggestedLatency = info->defaultHighInputLatency;
        PaStream* stream = nullptr;
        QuietStderr quiet;
        if (Pa_OpenStream(&stream, &params, nullptr, format.samplesPerSecond, kReadFrames,
                          paClipOff, nullptr, nullptr) != paNoError)
            return kNoWaveIn;
        device = std::make_unique<PortAudioDevice>(*buffer, stream, format.channels);
    }
    buffer_ = std::move(buffer);
    device_ = std::move(device);
    handle_ = ++handlesIssued_;
    if (handle_ == kNoWaveIn) handle_ = ++handlesIssued_;
    return handle_;
}

void PortAudioInput::start(WaveInHandle h) {
    if (valid(h)) device_->start();
}

void PortAudioInput::addBuffer(WaveInHandle h, int32_t bytes) {
    if (valid(h) && bytes > 0) buffer_->queue(static_cast<size_t>(bytes) / 2);
}

bool PortAudioInput::isDone(WaveInHandle h) {
    return valid(h) && buffer_->done();
}

size_t PortAudioInput::takeBuffer(WaveInHandle h, int16_t* dest, size_t values) {
    return valid(h) ? buffer_->take(dest, values) : 0;
}

void PortAudioInput::reset(WaveInHandle h) {
    if (!valid(h)) return;
    device_->reset();
    buffer_->returnQueued();
}

void PortAudioInput::close(WaveInHandle h) {
    if (!valid(h)) return;
    device_.reset();
    buffer_.reset();
    handle_ = kNoWaveIn;
}
