#pragma once
// A SoundOutput for tests: lists what it is given, records what it was asked to play (and with
// what buffer), and lets the test set the underrun count or take the device away.

#include <string>
#include <vector>

#include "platform/SoundOutput.h"

class FakeSoundOutput : public SoundOutput {
  public:
    std::vector<std::string> ListOutputs() override { return devices; }
    void SetBufferMilliseconds(int ms) override { bufferMs = ms; }
    bool Play(const std::string& device, OutputRing& ring) override {
        played.push_back(device);
        playedBufferMs.push_back(bufferMs);
        if (!opens) return false;
        playing = true;
        lost = false;
        this->ring = &ring;
        return true;
    }
    void Stop() override {
        playing = false;
        ring = nullptr;
    }
    uint64_t Underruns() const override { return underruns; }
    bool Lost() const override { return lost; }

    std::vector<std::string> devices{"Default output (Speakers)", "Speakers", "QM-7104 loopback",
                                     "QM-7104 RC test network"};
    std::vector<std::string> played;
    std::vector<int> playedBufferMs;  // the buffer each Play asked for (0: the short default)
    int bufferMs = 0;
    bool opens = true;
    bool playing = false;
    bool lost = false;
    uint64_t underruns = 0;
    OutputRing* ring = nullptr;
};
