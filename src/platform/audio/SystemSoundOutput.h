#pragma once
// The sound output of the real program, listed as OutputList says: the sound server's sinks when a
// server runs, else PortAudio's ALSA outputs, and the built-in card's two devices last. UI thread.

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/SoundOutput.h"
#include "platform/audio/OutputList.h"
#include "platform/audio/PortAudioOutput.h"
#include "platform/audio/PulseOutput.h"

class SystemSoundOutput : public SoundOutput {
  public:
    SystemSoundOutput() = default;
    ~SystemSoundOutput() override;

    std::vector<std::string> ListOutputs() override;
    bool Play(const std::string& device, OutputRing& ring) override;
    void SetBufferMilliseconds(int ms) override { bufferMs_ = ms; }
    void Stop() override;
    uint64_t Underruns() const override;
    bool Lost() const override;
    double LatencySeconds() const override;
    std::optional<StreamStamp> Stamp() const override;

  private:
    std::vector<OutputEntry> List();

    std::unique_ptr<PulsePlayback> pulse_;
    std::unique_ptr<PortAudioPlayback> portAudio_;
    bool builtIn_ = false;
    int bufferMs_ = 0;
};
