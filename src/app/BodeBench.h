#pragma once
// The network analyzer wired to the program: its output plays on a sound output of its own (the
// device chosen in its window), its input reads the capture's continuous stream, starting the
// face's capture when it is not running and stopping it again afterwards. Owns the BodeHost.
// UI thread only.

#include <QObject>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/BodeSweep.h"
#include "app/BodeHost.h"
#include "platform/OutputRing.h"
#include "platform/SoundOutput.h"

// The output side: a ring of its own that the sweep tops up to a lead, played on one device.
class BodeSoundOutput : public BodeOutput {
  public:
    // Frames kept ahead of the device: about 0.19 s, so a busy UI thread never lets it run dry.
    static constexpr size_t kLeadFrames = 8192;

    explicit BodeSoundOutput(SoundOutput& output) : output_(output) {}
    // The device Begin opens (empty: the system's default).
    std::string device;
    // Called before Begin takes the output and after End gives it back (the generator's pause).
    std::function<void()> beforeBegin, afterEnd;

    bool Begin(std::string& error) override;
    void End() override;
    size_t Writable() override;
    void Write(const float* interleaved, size_t frames) override;
    uint64_t Underruns() override;
    bool Lost() override { return playing_ && output_.Lost(); }

  private:
    SoundOutput& output_;
    OutputRing ring_{32768};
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
    };
    struct Capture {
        std::function<bool()> running;
        std::function<void()> start, stop;
    };
    BodeStreamInput(Stream stream, Capture capture);

    bool Begin(std::string& error) override;
    void End() override;
    uint64_t FramesWritten() override;
    bool Read(uint64_t first, size_t count, float* left, float* right) override;
    bool Lost() override { return begun_ && !capture_.running(); }

  private:
    Stream stream_;
    Capture capture_;
    std::vector<int16_t> scratch_;
    bool begun_ = false;
    bool startedCapture_ = false;
};

class BodeBench {
  public:
    BodeBench(std::unique_ptr<SoundOutput> output, BodeStreamInput::Stream stream,
              BodeStreamInput::Capture capture, const BodeConf& conf);
    ~BodeBench();

    BodeHost& host() { return *host_; }
    BodeSoundOutput& output() { return out_; }
    std::vector<std::string> OutputNames() { return sound_->ListOutputs(); }
    // Settings to and from the second settings file (bode.<key>, the output device too).
    void ReadConf();
    void WriteConf();

  private:
    std::unique_ptr<SoundOutput> sound_;
    BodeSoundOutput out_;
    BodeStreamInput in_;
    BodeConf conf_;
    std::unique_ptr<BodeHost> host_;
};
