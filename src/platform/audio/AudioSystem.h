#pragma once
// What the machine's sound offers the input: the sound server's sources, PortAudio's ALSA inputs,
// and opening one of them as an InputDevice that writes into a CaptureBuffer. The real one speaks
// to libpulse and PortAudio; tests put a fake in its place. Called on the UI thread.

#include <memory>
#include <optional>

#include "platform/SoundInput.h"
#include "platform/audio/CaptureBuffer.h"
#include "platform/audio/InputDevice.h"
#include "platform/audio/InputList.h"

class AudioSystem {
  public:
    virtual ~AudioSystem() = default;
    // The server's sources, none when no server answers (`silent` when one is there but mute).
    virtual ServerAnswer ListServerSources() = 0;
    // Asked only when no sound server answers; `rescan` asks for devices plugged in meanwhile,
    // which the caller does only while no PortAudio device is open.
    virtual PortAudioSources ListPortAudioSources(bool rescan) = 0;
    // A server or PortAudio entry; null when it does not open. The buffer outlives the device.
    virtual std::unique_ptr<InputDevice> Open(const InputEntry& entry, const WaveFormat& format,
                                              CaptureBuffer& buffer) = 0;
};

// libpulse for the server, PortAudio for ALSA.
std::unique_ptr<AudioSystem> MakeSystemAudio();
