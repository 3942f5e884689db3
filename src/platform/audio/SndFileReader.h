#pragma once
// Sound files through libsndfile, converted to 44100 frames per second with libsamplerate.
// UI thread only.

#include "platform/SoundFileReader.h"

class SndFileReader : public SoundFileReader {
  public:
    SoundFileContents ReadStereo44100(const std::string& path, int32_t maxFrames) override;
};
