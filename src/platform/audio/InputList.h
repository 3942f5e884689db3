#pragma once
// The numbering of the input devices that the chooser lists and Start opens, built from what the
// machine offers at that moment: 0 is the system's default input, then the sound server's sources
// by description in the server's order with the monitors of outputs last, then (only when no sound
// server answers) the ALSA capture devices through PortAudio, then the built-in test signal, and
// the built-in card's loopback, RC test network and test device last.
// Plain data, built on the UI thread.

#include <optional>
#include <string>
#include <vector>

inline constexpr const char* kTestSignalName = "QM-7104 test signal";

// One capture source of the sound server.
struct ServerSource {
    std::string name;         // the server's own name, which opens it
    std::string description;  // what the user reads ("Built-in Audio Analog Stereo")
    bool monitor = false;     // the monitor of an output
};

// What a sound server that answered offers.
struct ServerSources {
    std::string defaultSource;  // the name of its default source; may be empty
    std::vector<ServerSource> sources;
};

// What asking the sound server gave. `silent`: a server is there but did not answer within the
// limit (stopped or overloaded); nothing may then be offered in its place, since ALSA's devices
// would lead to the same server and hang in it.
struct ServerAnswer {
    std::optional<ServerSources> sources;  // nullopt when no server answered
    bool silent = false;
};

// One input device of PortAudio (ALSA).
struct PortAudioSource {
    std::string name;
    int index = 0;  // PortAudio's device index
    // What the device is, whatever number its card has today: "USB,0" (card id, device) for a
    // card's own device, else the ALSA device name ("pulse", "dmix"). Empty: the name counts.
    std::string alsaId;
};

// PortAudio's inputs: its default input first when it has one, then the others.
struct PortAudioSources {
    std::optional<PortAudioSource> defaultInput;
    std::vector<PortAudioSource> others;
};

enum class InputKind {
    ServerDefault,
    ServerSource,
    PortAudioDefault,
    PortAudio,
    TestSignal,
    Loopback,
    RcNetwork,
    TestDevice
};

// What a listed input is, the same from one listing and one run to the next: the sound
// server's default, a source by its server name, "alsa:" and a PortAudio device's ALSA id.
inline constexpr const char* kServerDefaultKey = "default";
inline constexpr const char* kPortAudioDefaultKey = "alsa:default";
inline constexpr const char* kTestSignalKey = "test-signal";
inline constexpr const char* kLoopbackKey = "qm7104:loopback";
inline constexpr const char* kRcNetworkKey = "qm7104:rc-test-network";
inline constexpr const char* kTestDeviceKey = "qm7104:test-device";

struct InputEntry {
    std::string name;  // as listed
    InputKind kind = InputKind::TestSignal;
    std::string source;  // ServerSource: the server's source name
    int portAudioIndex = -1;
    std::string key;  // what the device is (above); the chosen input is remembered by it

    bool IsDefault() const {
        return kind == InputKind::ServerDefault || kind == InputKind::PortAudioDefault;
    }
    // Whether a number listed as `this` means the same device now listed as `now`: the same
    // key. The server's default stays the default whatever it is, but is not ALSA's default.
    bool SameDevice(const InputEntry& now) const { return key == now.key; }
};

// server: nullopt when no sound server answered; portAudio is used only then.
std::vector<InputEntry> BuildInputList(const std::optional<ServerSources>& server,
                                       const PortAudioSources& portAudio);
