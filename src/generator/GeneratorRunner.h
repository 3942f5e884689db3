#pragma once
// Runs the synthesis for the sound output: the source of the OutputRing the output plays, which
// renders on the output's own thread, in blocks, whenever the device asks for more than the ring
// holds. No thread of its own: playing wakes only the device's thread, as often as the device
// asks. The UI thread starts and stops it and hands over settings, which the output's thread
// takes at its next request without ever waiting for them.

#include <atomic>
#include <cstddef>
#include <mutex>
#include <vector>

#include "generator/Generator.h"
#include "generator/GeneratorSettings.h"
#include "platform/OutputRing.h"

class GeneratorRunner : public OutputSource {
  public:
    static constexpr size_t kBlockFrames = 256;

    GeneratorRunner();
    ~GeneratorRunner() override;
    GeneratorRunner(const GeneratorRunner&) = delete;
    GeneratorRunner& operator=(const GeneratorRunner&) = delete;

    OutputRing& ring() { return ring_; }
    const OutputRing& ring() const { return ring_; }

    // UI thread. New settings (checked before); while running they reach the synthesis at the
    // output's next request.
    void Apply(const GeneratorSettings& settings);
    // From the start of every waveform; the ring renders what its reader asks for from now on.
    void Start();
    // Call after the output has stopped reading the ring.
    void Stop();
    bool Running() const { return running_; }

    // The output's thread, from the ring's read.
    void Refill(OutputRing& ring, size_t frames) override;

  private:
    void TakePending();

    OutputRing ring_;
    Generator generator_;
    std::vector<double> block_;
    std::vector<float> blockFloat_;

    // Guards pending_; the output's thread only tries it, and takes the settings when it gets it.
    std::mutex mutex_;
    GeneratorSettings pending_;
    std::atomic<bool> hasPending_{false};
    bool running_ = false;
};
