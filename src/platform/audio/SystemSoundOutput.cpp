/*
 * Runs one playback at a time. Play stops whatever ran, lists afresh, and opens the named entry as
 * the built-in card, a sound-server stream or a PortAudio stream; an empty name opens the first
 * listed entry. Its state is builtIn_, pulse_ and portAudio_, and Play sets at most one of them.
 * The query methods ask whichever is set, checking the built-in card first. Stop detaches the card
 * or hands each stream to a closer that the UI thread waits on only kCloseWait.
 */
#include "platform/audio/SystemSoundOutput.h"

#include <chrono>

#include "platform/audio/BuiltInCard.h"
#include "platform/audio/DeviceCloser.h"

namespace {
constexpr std::chrono::milliseconds kServerLimit{2000};
constexpr std::chrono::milliseconds kCloseWait{200};
}  // namespace

SystemSoundOutput::~SystemSoundOutput() {
    Stop();
}

std::vector<OutputEntry> SystemSoundOutput::List() {
    std::optional<ServerSinks> server = ListPulseSinks(kServerLimit);
    std::vector<PortAudioSink> portAudio;
    // Only when nothing plays through PortAudio: listing restarts it.
    if (!server && !portAudio_) portAudio = ListPortAudioSinks();
    return BuildOutputList(server, portAudio);
}

std::vector<std::string> SystemSoundOutput::ListOutputs() {
    std::vector<std::string> names;
    for (const OutputEntry& e : List()) names.push_back(e.name);
    return names;
}

bool SystemSoundOutput::Play(const std::string& device, OutputRing& ring) {
    // Stopping first means at most one of the three outputs is set when Play returns, and none of
    // them when it fails.
    Stop();
    const std::vector<OutputEntry> list = List();
    const OutputEntry* entry =
        device.empty() ? (list.empty() ? nullptr : &list.front()) : FindOutput(list, device);
    if (!entry) return false;
    switch (entry->kind) {
        case OutputKind::Loopback:
        case OutputKind::RcNetwork:
        case OutputKind::TestDevice:
            BuiltInCard::Instance().AttachOutput(ring);
            builtIn_ = true;
            return true;
        case OutputKind::ServerDefault:
        case OutputKind::ServerSink:
            // bufferMs_ is whatever SetBufferMilliseconds last set; it stays 0 until then.
            pulse_ = OpenPulseSink(entry->sink, ring, kServerLimit, bufferMs_);
            return pulse_ != nullptr;
        case OutputKind::PortAudio:
            portAudio_ = OpenPortAudioSink(entry->sink, ring);
            return portAudio_ != nullptr;
    }
    return false;
}

void SystemSoundOutput::Stop() {
    if (builtIn_) BuiltInCard::Instance().DetachOutput();
    builtIn_ = false;
    // A driver or a frozen server may block the close: it goes on in the background, and the
    // ring it reads stays alive with the generator for the program's life.
    if (pulse_)
        CloseWithin(
            [p = std::shared_ptr<PulsePlayback>(std::move(pulse_))]() mutable { p.reset(); },
            kCloseWait);
    if (portAudio_)
        CloseWithin([p = std::shared_ptr<PortAudioPlayback>(
                         std::move(portAudio_))]() mutable { p.reset(); },
                    kCloseWait);
}

uint64_t SystemSoundOutput::Underruns() const {
    if (builtIn_) return BuiltInCard::Instance().Underruns();
    if (pulse_) return pulse_->Underruns();
    if (portAudio_) return portAudio_->Underruns();
    return 0;
}

double SystemSoundOutput::LatencySeconds() const {
    // The built-in card's path from its output to its input, and the period it moves in.
    if (builtIn_)
        return static_cast<double>(BuiltInCard::kLatencyFrames + 2 * BuiltInCard::kPeriodFrames) /
               44100.0;
    return SoundOutput::LatencySeconds();
}

std::optional<StreamStamp> SystemSoundOutput::Stamp() const {
    if (builtIn_) return BuiltInCard::Instance().OutputStamp();
    if (pulse_) return pulse_->Stamp();
    // A PortAudio stream reports no stamp here.
    return std::nullopt;
}

bool SystemSoundOutput::Lost() const {
    // The built-in card is never reported lost.
    if (pulse_) return pulse_->Lost();
    if (portAudio_) return portAudio_->Lost();
    return false;
}
