#pragma once
// PortAudio, for machines without a sound server: its ALSA inputs, and a stream on one of them
// that delivers through PortAudio's callback straight into the CaptureBuffer. UI thread, except
// the callback, which runs on PortAudio's thread and only writes into the buffer.

#include <memory>

#include "platform/SoundInput.h"
#include "platform/audio/CaptureBuffer.h"
#include "platform/audio/InputDevice.h"
#include "platform/audio/InputList.h"

class PortAudioLibrary {
  public:
    PortAudioLibrary() = default;
    // Shuts PortAudio down, unless a stream is still closing in the background.
    ~PortAudioLibrary();
    PortAudioLibrary(const PortAudioLibrary&) = delete;
    PortAudioLibrary& operator=(const PortAudioLibrary&) = delete;

    // PortAudio learns of devices plugged in only when it starts again: `rescan` restarts it,
    // which the caller asks for only while none of its streams is open.
    PortAudioSources List(bool rescan);
    // Null when the stream does not open.
    std::unique_ptr<InputDevice> Open(int index, const WaveFormat& format, CaptureBuffer& buffer);

  private:
    bool Up();
    void Down();

    bool up_ = false;
};
