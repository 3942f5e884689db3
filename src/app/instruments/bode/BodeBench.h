#pragma once
// The network analyzer wired to the program: its output plays on the generator's sound output,
// borrowed for each sweep (one device never has two players), through the analyzer's streams
// (analysis/BodeStreams.h). Owns the BodeHost. UI thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/BodeStreams.h"
#include "app/instruments/bode/BodeHost.h"
#include "platform/SoundOutput.h"

class GeneratorHost;

// The generator's output as the analyzer plays on it: lent for a sweep, given back after.
class BorrowedGeneratorOutput : public SoundOutput {
  public:
    // A sound server's buffer ahead of the sweep: long, as nothing changes mid-way, so that a
    // busy machine does not leave it dry (each gap costs a point and a new probe).
    static constexpr int kBufferMs = 250;

    // `complain` hears why the generator did not play again once the output was given back.
    BorrowedGeneratorOutput(GeneratorHost& generator,
                            std::function<void(const std::string&)> complain = {})
        : generator_(generator), complain_(std::move(complain)) {}
    ~BorrowedGeneratorOutput() override { Stop(); }
    std::vector<std::string> ListOutputs() override;
    bool Play(const std::string& device, OutputRing& ring) override;
    void Stop() override;
    uint64_t Underruns() const override;
    bool Lost() const override;
    std::optional<StreamStamp> Stamp() const override {
        return lent_ ? lent_->Stamp() : std::nullopt;
    }

  private:
    GeneratorHost& generator_;
    std::function<void(const std::string&)> complain_;
    SoundOutput* lent_ = nullptr;  // while a sweep plays
};

class BodeBench {
  public:
    BodeBench(std::unique_ptr<SoundOutput> output, BodeStreamInput::Stream stream,
              BodeStreamInput::Capture capture, const BodeConf& conf);
    ~BodeBench();

    BodeHost& host() { return *host_; }
    BodeSoundOutput& output() { return out_; }
    BodeStreamInput& input() { return in_; }
    std::vector<std::string> OutputNames() { return sound_->ListOutputs(); }
    // Settings to and from the second settings file (bode.<key>, the devices too).
    void ReadConf();
    void WriteConf();
    // The key of the output and input chosen, which a calibration belongs to.
    std::string DevicePair() const;

  private:
    std::unique_ptr<SoundOutput> sound_;
    BodeSoundOutput out_;
    BodeStreamInput in_;
    BodeConf conf_;
    std::unique_ptr<BodeHost> host_;
};
