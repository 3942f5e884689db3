#pragma once
// Reads sound files that other programs write (WAV, FLAC, Ogg, AIFF, ...) as the instrument's
// own capture format: interleaved 16-bit stereo at 44100 frames per second. UI thread only.

#include <cstdint>
#include <string>
#include <vector>

struct SoundFileContents {
    std::vector<int16_t> values;  // left, right, left, right, ...
    std::string error;            // why nothing was read, for the user; empty when read
    bool ok() const { return error.empty(); }
};

class SoundFileReader {
  public:
    virtual ~SoundFileReader() = default;
    // At most maxFrames frames from the start of the file. A mono file gives both channels the
    // same values; of more channels the first two are taken; other rates are converted.
    virtual SoundFileContents ReadStereo44100(const std::string& path, int32_t maxFrames) = 0;
};
