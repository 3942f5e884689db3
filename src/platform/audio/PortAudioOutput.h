#pragma once
// PortAudio, for machines without a sound server: its ALSA outputs, and a stream on one of them
// whose callback copies from the OutputRing. PortAudio is up only while it lists or plays. UI
// thread, except the callback, which runs on PortAudio's thread and only reads the ring.

#include <memory>
#include <string>
#include <vector>

#include "platform/OutputRing.h"

struct PortAudioSink {
    std::string name;
    int index = 0;
};

// Its default output first when it has one, then the others.
std::vector<PortAudioSink> ListPortAudioSinks();

class PortAudioPlayback {
  public:
    virtual ~PortAudioPlayback() = default;
    virtual uint64_t Underruns() const = 0;
    virtual bool Lost() const = 0;
};

// Opens the device listed under that name now (empty: the default output); null when it does not.
std::unique_ptr<PortAudioPlayback> OpenPortAudioSink(const std::string& name, OutputRing& ring);
