#pragma once
// The network analyzer's output and input on the program's devices: its output plays on a sound
// output (on the device chosen in its window); its input reads the capture's continuous stream,
// switching the capture to the input chosen in its window and starting it when it is not
// running, and putting both back as they were afterwards. UI thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "analysis/BodeSweep.h"
#include "engine/InputChoice.h"
#include "platform/OutputRing.h"
#include "platform/SoundOutput.h"
#include "platform/StreamStamp.h"

// The output side: a ring of its own that the sweep tops up to a lead, played on one device.
class BodeSoundOutput : public BodeOutput {
  public:
    // Frames kept ahead of the device: about 0.19 s, so a busy UI thread never lets it run dry.
    static constexpr size_t kLeadFrames = 8192;

    explicit BodeSoundOutput(SoundOutput& output) : output_(output) {}
    // The device Begin opens (empty: the system's default).
    std::string device;

    bool Begin(std::string& error) override;
    void End() override;
    size_t Writable() override;
    void Write(const float* interleaved, size_t frames) override;
    uint64_t Underruns() override;
    bool Lost() override { return playing_ && output_.Lost(); }
    // From both devices' stamps: the output's and `inputStamp`'s.
    std::optional<Timing> ReportedTiming() override;
    std::function<std::optional<StreamStamp>()> inputStamp;

  private:
    SoundOutput& output_;
    OutputRing ring_{32768};
    uint64_t ringAtBegin_ = 0;  // the ring's count of the sweep's first frame
    bool playing_ = false;
    uint64_t underrunsAtBegin_ = 0;
};

// The input side: the capture's continuous stream of 16-bit stereo frames.
class BodeStreamInput : public BodeInput {
  public:
    struct Stream {
        std::function<uint64_t()> written;
        // Interleaved stereo 16-bit values of frames [from, from + frames); false when not held.
        std::function<bool(uint64_t from, size_t frames, int16_t* dest)> read;
        // The capture's device's stamp in frames of this stream (see SoundInput::stamp).
        std::function<std::optional<StreamStamp>()> stamp;
    };
    // What the capture opens next: put back exactly after the sweep.
    struct Choice {
        int32_t deviceId = -1;
        std::string remembered;
    };
    struct Capture {
        std::function<bool()> running;
        std::function<void()> start, stop;
        // The inputs listed afresh (for the window's chooser and to find the chosen one); the
        // key of the input the capture opens now in that listing ("" when it is not there); its
        // choice saved and put back; and choosing the listing's entry `index`. Without them the
        // analyzer reads whatever input the capture has.
        std::function<InputListing()> list;
        std::function<std::string(const InputListing&)> currentKey;
        std::function<Choice()> save;
        std::function<void(const Choice&)> restore;
        std::function<void(const InputListing&, size_t index)> choose;
    };
    BodeStreamInput(Stream stream, Capture capture);

    // The input Begin switches the capture to, by its key in the listing; empty: the capture's own.
    std::string device;
    // The inputs the window offers (names and keys); empty when the capture cannot switch.
    InputListing ListInputs();

    bool Begin(std::string& error) override;
    void End() override;
    uint64_t FramesWritten() override;
    bool Read(uint64_t first, size_t count, float* left, float* right) override;
    bool Lost() override { return begun_ && !capture_.running(); }
    std::optional<StreamStamp> Stamp() {
        return begun_ && stream_.stamp ? stream_.stamp() : std::nullopt;
    }

  private:
    Stream stream_;
    Capture capture_;
    std::vector<int16_t> scratch_;
    bool begun_ = false;
    bool startedCapture_ = false;
    // Begin switched the input: End stops, puts this back, and starts again if it ran.
    bool switched_ = false;
    bool wasRunning_ = false;
    Choice saved_;
};
