#pragma once
// Sound files (WAV, FLAC, Ogg, AIFF and the other kinds the platform reads) as a capture fills
// the sample buffer: interleaved 16-bit stereo frames at 44100 frames per second. Mono goes to
// both channels, of more than two channels the first two are taken, every sample format becomes
// 16-bit, and other rates are converted. The logic reads them through this interface; the reader
// itself (libsndfile and libsamplerate) is platform/sound, and tests/support has a fake.

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int kSoundFileRate = 44100;

struct SoundFileFrames {
    std::vector<int16_t> samples;  // left, right, left, right, ...: two values per frame
    int64_t totalFrames = 0;       // the whole file's length in frames at 44100 per second
    std::string error;             // why the file cannot be used, for the user; empty when read
    // When the file ends before its header says it does (cut short, or damaged part way), how
    // much it holds, for the user: "it ends early: ...". The frames before that are read.
    std::string endsEarly;
    bool ok() const { return error.empty(); }
    int64_t frames() const { return static_cast<int64_t>(samples.size() / 2); }
};

class SoundFileReader {
  public:
    virtual ~SoundFileReader() = default;
    // Up to frameCount frames from startFrame on (both counted at 44100 frames per second); fewer
    // when the file ends first, none when it starts past the end. A file that cannot be opened,
    // is not a regular file, is not a sound file, holds no sound or is damaged before the first
    // frame wanted gives only the error. Any thread.
    virtual SoundFileFrames Read(const std::string& path, int64_t startFrame,
                                 int64_t frameCount) = 0;
};
