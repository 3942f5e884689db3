#pragma once
// The sound-file reader of the program: libsndfile reads the file and libsamplerate brings any
// other rate to 44100 frames per second (see platform/SoundFileReader.h for what comes out).
// Any thread may call these; they share no state.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/SoundFileReader.h"

class SndfileReader : public SoundFileReader {
  public:
    SoundFileFrames Read(const std::string& path, int64_t startFrame, int64_t frameCount) override;
};

// The reader's work on a path, and the same on a file's bytes in memory (tests and fuzzing).
SoundFileFrames ReadSoundFile(const std::string& path, int64_t startFrame, int64_t frameCount);
SoundFileFrames ParseSoundFile(std::string_view bytes, int64_t startFrame, int64_t frameCount);
