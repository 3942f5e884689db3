#pragma once
// The live spectra of both channels, taken from the continuous input: a frame every hop (half a
// frame, or kMaxHop frames when that is shorter, so a display gets a new spectrum more than 20
// times a second at any size). configure() allocates; update() does not. UI thread; the ring is
// written by the capture thread.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "analysis/Spectrum.h"
#include "platform/Fft.h"
#include "platform/InputRing.h"

class SpectrumStream {
  public:
    static constexpr size_t kMaxHop = 2048;
    // Beyond this many frames due in one update the stream skips to the newest input (a reader
    // that was held up does not then block the window catching up).
    static constexpr int kMaxFramesPerUpdate = 32;

    SpectrumStream(const InputRing& ring, RealFft& fft);

    // Both channels; false (nothing changed) for settings the analyzer does not take.
    bool configure(const SpectrumSettings& settings);
    const SpectrumSettings& settings() const { return left_.settings(); }
    // Averages and peak hold start again, from the newest input.
    void reset();
    // The same, but the next update goes back over the input of the last moments (as many frames
    // as one update takes, those the ring still safely holds), so a reader that looks only now and
    // then gets a full average at once.
    void restartFromRecent();
    // The same from frame `first` on: no frame of the analysis starts before it (input from
    // before a change that a reader waits to see in force).
    void restartFrom(uint64_t first);
    // Where the next frame starts.
    uint64_t nextStart() const;

    // Analyses the frames that have come due since the last update; returns how many.
    int update();

    const Spectrum& channel(int index) const { return index == 0 ? left_ : right_; }
    // A frame of the last update held a sample of that channel at the rails.
    bool overload(int index) const { return overload_[index == 0 ? 0 : 1]; }
    size_t hop() const;
    // Frames the ring had skipped past (overwritten, or too many due) since the last reset.
    uint64_t skipped() const { return skipped_; }

  private:
    const InputRing& ring_;
    Spectrum left_;
    Spectrum right_;
    std::vector<int16_t> scratch_;
    uint64_t nextEnd_ = 0;  // the end of the next frame; 0 = start at the newest
    uint64_t skipped_ = 0;
    bool overload_[2] = {false, false};
};
