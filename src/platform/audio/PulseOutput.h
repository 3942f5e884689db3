#pragma once
// The sound server's sinks through libpulse: their list, and a playback stream on one of them
// that copies from the OutputRing on libpulse's own thread. Every wait on the server has a time
// limit, so a server that froze cannot hang the window. UI thread, except the callbacks.

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/OutputRing.h"
#include "platform/StreamStamp.h"

struct ServerSink {
    std::string name;         // the server's own name, which opens it
    std::string description;  // what the user reads
};

struct ServerSinks {
    std::string defaultSink;  // may be empty
    std::vector<ServerSink> sinks;
};

// nullopt when no server answers within the limit. Never starts a server.
std::optional<ServerSinks> ListPulseSinks(std::chrono::milliseconds limit);

class PulsePlayback {
  public:
    virtual ~PulsePlayback() = default;
    virtual uint64_t Underruns() const = 0;
    virtual bool Lost() const = 0;
    // See SoundOutput::Stamp; nothing before the server's first timing report.
    virtual std::optional<StreamStamp> Stamp() const = 0;
};

// sink: the server's name, or empty for its default sink. Null when it does not open in time.
// bufferMs: the server's buffer ahead of the sound; 0 for the generator's short one.
std::unique_ptr<PulsePlayback> OpenPulseSink(const std::string& sink, OutputRing& ring,
                                             std::chrono::milliseconds limit, int bufferMs = 0);
