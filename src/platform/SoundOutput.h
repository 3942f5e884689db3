#pragma once
// Sound output as the signal generator needs it: the output devices by the names the user reads,
// and playing what an OutputRing holds on one of them. Called on the UI thread; the device reads
// the ring on a thread of its own and never waits for its writer: when the ring runs dry it plays
// silence and counts an underrun.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/OutputRing.h"
#include "platform/StreamStamp.h"

class SoundOutput {
  public:
    virtual ~SoundOutput() = default;

    // Listed afresh: the system's default output first, then the others, the built-in ones last.
    virtual std::vector<std::string> ListOutputs() = 0;
    // Starts playing the ring on the device listed under that name (empty: the system's default).
    // False when it does not open.
    virtual bool Play(const std::string& device, OutputRing& ring) = 0;
    // How much the device may hold ahead of the sound from the next Play on; 0, the default, is
    // the generator's short buffer, so a change is heard at once. A measurement that changes
    // nothing mid-way asks for more, so that a busy machine does not leave the device dry.
    virtual void SetBufferMilliseconds(int ms) { (void)ms; }
    // Seconds from a frame read from the ring to its sound at the input that listens to it (the
    // device's buffers, and a built-in device's fixed path); a bound where the device cannot say.
    virtual double LatencySeconds() const {
        const auto s = Stamp();
        return s ? s->LatencySeconds() : 0.3;
    }
    // While playing, as the device last reported it: frame `frame` of the ring (counted by
    // OutputRing::readCount) is heard at `atNs`. Nothing where the device cannot say.
    virtual std::optional<StreamStamp> Stamp() const { return std::nullopt; }
    // Stops reading the ring; when it returns the device no longer touches it.
    virtual void Stop() = 0;
    // Underruns since Play: times the device found the ring short, or its own buffer ran dry.
    virtual uint64_t Underruns() const = 0;
    // Set by the device's thread when the device went away while playing (a sound server that
    // stopped, a card pulled out); the UI looks at it and stops.
    virtual bool Lost() const = 0;
};
