#include "platform/audio/PortAudioInput.h"

#include <alsa/asoundlib.h>
#include <portaudio.h>

#include <cstdio>
#include <string>

#include "platform/audio/DeviceCloser.h"
#include "platform/audio/QuietStderr.h"

namespace {

// A PortAudio input stream whose callback writes each delivered period into the buffer. Its
// ALSA host may report errors on stderr at any moment, so stderr stays quiet while it is open.
class PortAudioDevice : public InputDevice {
  public:
    PortAudioDevice(CaptureBuffer& buffer, int channels) : buffer_(buffer), channels_(channels) {}
    ~PortAudioDevice() override {
        if (stream_) {
            Pa_AbortStream(stream_);
            Pa_CloseStream(stream_);
        }
    }

    bool Open(int index, const WaveFormat& format) {
        const PaDeviceInfo* info = Pa_GetDeviceInfo(index);
        if (!info) return false;
        PaStreamParameters params{};
        params.device = index;
        params.channelCount = channels_;
        params.sampleFormat = paInt16;
        // The longest latency the device offers: fewer, larger periods wake us less often.
        params.suggestedLatency = info->defaultHighInputLatency;
        return Pa_OpenStream(&stream_, &params, nullptr, format.samplesPerSecond,
                             paFramesPerBufferUnspecified, paClipOff, &PortAudioDevice::Deliver,
                             this) == paNoError;
    }

    bool start() override { return Pa_StartStream(stream_) == paNoError; }
    void reset() override { Pa_AbortStream(stream_); }

  private:
    static int Deliver(const void* input, void*, unsigned long frames,
                       const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags, void* self) {
        auto* d = static_cast<PortAudioDevice*>(self);
        if (input)
            d->buffer_.write(static_cast<const int16_t*>(input),
                             frames * static_cast<unsigned long>(d->channels_));
        return paContinue;
    }

    CaptureBuffer& buffer_;
    int channels_;
    PaStream* stream_ = nullptr;
    QuietStderr quiet_;
};

// A card's own device is named "... (hw:N,M)" by PortAudio's ALSA host; N is only today's number
// of the card, its id ("USB", "PCH") stays. Empty for a plug-in device ("pulse", "default").
std::string AlsaDeviceId(const std::string& name) {
    const std::size_t open = name.rfind("(hw:");
    int card = -1, device = -1, used = 0;
    if (open == std::string::npos ||
        std::sscanf(name.c_str() + open, "(hw:%d,%d)%n", &card, &device, &used) != 2 || used == 0 ||
        open + static_cast<std::size_t>(used) != name.size())
        return {};
    snd_ctl_t* ctl = nullptr;
    const std::string hw = "hw:" + std::to_string(card);
    if (snd_ctl_open(&ctl, hw.c_str(), SND_CTL_NONBLOCK) < 0) return {};
    snd_ctl_card_info_t* info = nullptr;
    std::string id;
    if (snd_ctl_card_info_malloc(&info) == 0) {
        if (snd_ctl_card_info(ctl, info) == 0 && snd_ctl_card_info_get_id(info))
            id = snd_ctl_card_info_get_id(info);
        snd_ctl_card_info_free(info);
    }
    snd_ctl_close(ctl);
    return id.empty() ? std::string() : id + "," + std::to_string(device);
}

}  // namespace

PortAudioLibrary::~PortAudioLibrary() {
    // A stream stuck closing in its driver still uses the library; the process's end frees it.
    if (ClosesInBackground() == 0) Down();
}

bool PortAudioLibrary::Up() {
    if (up_) return true;
    SilenceAlsaErrors();
    QuietStderr quiet;
    up_ = Pa_Initialize() == paNoError;
    return up_;
}

void PortAudioLibrary::Down() {
    if (!up_) return;
    QuietStderr quiet;
    Pa_Terminate();
    up_ = false;
}

PortAudioSources PortAudioLibrary::List(bool rescan) {
    if (rescan && ClosesInBackground() == 0) Down();
    PortAudioSources sources;
    if (!Up()) return sources;
    QuietStderr quiet;
    PaDeviceIndex def = Pa_GetDefaultInputDevice();
    const PaDeviceInfo* defInfo = def != paNoDevice ? Pa_GetDeviceInfo(def) : nullptr;
    if (defInfo && defInfo->maxInputChannels > 0)
        sources.defaultInput = PortAudioSource{defInfo->name, def, {}};
    else
        def = paNoDevice;
    PaDeviceIndex count = Pa_GetDeviceCount();
    for (PaDeviceIndex i = 0; i < count; ++i) {
        const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
        if (i != def && info && info->maxInputChannels > 0)
            sources.others.push_back({info->name, i, AlsaDeviceId(info->name)});
    }
    return sources;
}

std::unique_ptr<InputDevice> PortAudioLibrary::Open(int index, const WaveFormat& format,
                                                    CaptureBuffer& buffer) {
    if (!Up()) return nullptr;
    auto device = std::make_unique<PortAudioDevice>(buffer, format.channels);
    if (!device->Open(index, format)) return nullptr;
    return device;
}
