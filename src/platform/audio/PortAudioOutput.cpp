/*
 * Lists PortAudio's output devices and plays the OutputRing through one of them. Each listing and
 * each Playback holds its own Library, so PortAudio is initialized only while one of them lives.
 * OpenPortAudioSink lists again to turn a name into the current device index, then opens a stereo
 * float stream at 44100 Hz. Its callback, on PortAudio's thread, pulls frames from the ring and
 * pads the rest with silence. Underruns and device loss sit in atomics for the UI thread.
 */
#include "platform/audio/PortAudioOutput.h"

#include <portaudio.h>

#include <atomic>
#include <cstring>

#include "platform/audio/QuietStderr.h"

namespace {

// Pa_Initialize counts its calls: each of these pairs one with its Pa_Terminate.
class Library {
  public:
    Library() {
        SilenceAlsaErrors();
        QuietStderr quiet;
        // On failure up_ stays false, the destructor skips Pa_Terminate, and each Pa_Initialize
        // stays paired with one Pa_Terminate.
        up_ = Pa_Initialize() == paNoError;
    }
    ~Library() {
        if (!up_) return;
        QuietStderr quiet;
        Pa_Terminate();
    }
    bool up() const { return up_; }

  private:
    bool up_ = false;
};

std::vector<PortAudioSink> List() {
    std::vector<PortAudioSink> sinks;
    PaDeviceIndex def = Pa_GetDefaultOutputDevice();
    const PaDeviceInfo* defInfo = def != paNoDevice ? Pa_GetDeviceInfo(def) : nullptr;
    // The default counts only if it can output; otherwise def becomes paNoDevice so the loop below
    // skips no index.
    if (defInfo && defInfo->maxOutputChannels > 0)
        sinks.push_back({defInfo->name, def});
    else
        def = paNoDevice;
    // A negative count (an error) runs no iterations and yields an empty list.
    for (PaDeviceIndex i = 0; i < Pa_GetDeviceCount(); ++i) {
        const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
        if (i != def && info && info->maxOutputChannels > 0) sinks.push_back({info->name, i});
    }
    return sinks;
}

class Playback : public PortAudioPlayback {
  public:
    explicit Playback(OutputRing& ring) : ring_(ring) {}
    ~Playback() override {
        if (!stream_) return;
        // Set before aborting, so Finished, which runs when the stream stops, does not report the
        // device as lost.
        stopping_ = true;
        Pa_AbortStream(stream_);
        Pa_CloseStream(stream_);
    }

    bool Open(int index) {
        if (!library_.up()) return false;
        const PaDeviceInfo* info = Pa_GetDeviceInfo(index);
        if (!info) return false;
        PaStreamParameters params{};
        params.device = index;
        params.channelCount = 2;
        params.sampleFormat = paFloat32;
        params.suggestedLatency =
            0.05;  // the ring holds nothing ahead: its source renders on demand
        // Output only: no input parameters are passed.
        if (Pa_OpenStream(&stream_, nullptr, &params, 44100, paFramesPerBufferUnspecified, paNoFlag,
                          &Playback::Fill, this) != paNoError) {
            // Cleared so the destructor does not abort or close a stream that never opened.
            stream_ = nullptr;
            return false;
        }
        Pa_SetStreamFinishedCallback(stream_, &Playback::Finished);
        return Pa_StartStream(stream_) == paNoError;
    }

    uint64_t Underruns() const override { return underruns_.load(); }
    bool Lost() const override { return lost_.load(); }

  private:
    static int Fill(const void*, void* output, unsigned long frames,
                    const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags flags, void* self) {
        auto* me = static_cast<Playback*>(self);
        auto* out = static_cast<float*>(output);
        const size_t got = me->ring_.read(out, frames);
        // Frames are interleaved stereo: with 256 frames asked and 200 got, zeroing starts at
        // float 400 and covers 56 frames, 112 floats.
        if (got < frames) std::memset(out + 2 * got, 0, (frames - got) * 2 * sizeof(float));
        // One count per short callback, or per callback PortAudio flags as underflowed.
        if (got < frames || (flags & paOutputUnderflow)) me->underruns_++;
        return paContinue;
    }

    // The stream ends by itself only when its device went away.
    static void Finished(void* self) {
        auto* me = static_cast<Playback*>(self);
        if (!me->stopping_) me->lost_ = true;
    }

    OutputRing& ring_;
    // Declared before stream_, so it is destroyed after the destructor has closed the stream and
    // PortAudio terminates last.
    Library library_;
    QuietStderr quiet_;
    PaStream* stream_ = nullptr;
    std::atomic<uint64_t> underruns_{0};
    std::atomic<bool> lost_{false};
    std::atomic<bool> stopping_{false};
};

}  // namespace

std::vector<PortAudioSink> ListPortAudioSinks() {
    Library library;
    if (!library.up()) return {};
    QuietStderr quiet;
    return List();
}

std::unique_ptr<PortAudioPlayback> OpenPortAudioSink(const std::string& name, OutputRing& ring) {
    // Made before listing, so its Library keeps PortAudio up while List runs.
    auto playback = std::make_unique<Playback>(ring);
    int index = -1;
    {
        QuietStderr quiet;
        for (const PortAudioSink& s : List())
            if (name.empty() || s.name == name) {
                index = s.index;
                break;
            }
    }
    // index stays -1 when no device carries that name.
    if (index < 0 || !playback->Open(index)) return nullptr;
    return playback;
}
