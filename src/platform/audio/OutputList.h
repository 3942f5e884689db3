#pragma once
// The output devices the generator's chooser lists, built from what the machine offers at that
// moment: the system's default output first, then the sound server's sinks by description in the
// server's order (or, only when no sound server answers, PortAudio's ALSA outputs), and the
// built-in loopback, RC test network and test device last (all three play into the built-in card). Plain data, built on the UI thread.

#include <optional>
#include <string>
#include <vector>

#include "platform/audio/PortAudioOutput.h"
#include "platform/audio/PulseOutput.h"

enum class OutputKind { ServerDefault, ServerSink, PortAudio, Loopback, RcNetwork, TestDevice };

struct OutputEntry {
    std::string name;  // as listed
    OutputKind kind = OutputKind::Loopback;
    std::string sink;  // ServerSink: the server's name; PortAudio: PortAudio's name
};

inline constexpr const char* kDefaultOutputName = "Default output";

std::vector<OutputEntry> BuildOutputList(const std::optional<ServerSinks>& server,
                                         const std::vector<PortAudioSink>& portAudio);

// The entry a remembered name means in a list: the same name, or the default output whatever
// device it now is. Null when it is not listed.
const OutputEntry* FindOutput(const std::vector<OutputEntry>& list, const std::string& name);
