#pragma once
// Runs the synthesis ahead of the sound output: a render thread of its own keeps the OutputRing
// filled to a short lead, so the output's thread only copies frames and never computes or waits.
// The UI thread starts and stops it and hands over settings, which take effect within the lead.

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

#include "generator/Generator.h"
#include "generator/GeneratorSettings.h"
#include "platform/OutputRing.h"

class GeneratorRunner {
  public:
    // Frames kept ready in the ring: 29 ms, about half of the output's latency, so that a busy
    // machine that keeps the render thread waiting does not leave the output short.
    static constexpr size_t kLeadFrames = 1280;
    static constexpr size_t kBlockFrames = 256;

    GeneratorRunner();
    ~GeneratorRunner();
    GeneratorRunner(const GeneratorRunner&) = delete;
    GeneratorRunner& operator=(const GeneratorRunner&) = delete;

    OutputRing& ring() { return ring_; }

    // UI thread. New settings (checked before); while running they reach the synthesis at its
    // next block.
    void Apply(const GeneratorSettings& settings);
    // From the start of every waveform, with the ring filled to the lead before it returns.
    void Start();
    // Call after the output has stopped reading the ring.
    void Stop();
    bool Running() const { return thread_.joinable(); }

  private:
    void Run();
    // Render thread (or the UI thread before the thread starts): tops the ring up to the lead.
    void TopUp();

    OutputRing ring_;
    Generator generator_;
    std::vector<double> block_;
    std::vector<float> blockFloat_;

    std::mutex mutex_;  // guards pending_, hasPending_, stop_; never held by the output's thread
    std::condition_variable wake_;
    GeneratorSettings pending_;
    bool hasPending_ = false;
    bool stop_ = false;
    std::thread thread_;
};
