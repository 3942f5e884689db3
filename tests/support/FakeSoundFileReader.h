#pragma once
// A SoundFileReader for tests: the frames or the error it gives for each path, and the reads
// asked of it. A path it was not told about cannot be opened.

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/SoundFileReader.h"

class FakeSoundFileReader : public SoundFileReader {
  public:
    SoundFileFrames Read(const std::string& path, int64_t startFrame, int64_t frameCount) override {
        reads.push_back(path);
        auto it = files.find(path);
        if (it == files.end()) {
            SoundFileFrames missing;
            missing.error = "it cannot be opened (No such file or directory)";
            return missing;
        }
        const SoundFileFrames& whole = it->second;
        if (!whole.ok()) return whole;
        SoundFileFrames out;
        out.totalFrames = whole.frames();
        out.endsEarly = whole.endsEarly;
        const int64_t first = std::clamp<int64_t>(startFrame, 0, whole.frames());
        const int64_t last = std::min(whole.frames(), first + std::max<int64_t>(frameCount, 0));
        out.samples.assign(whole.samples.begin() + 2 * first, whole.samples.begin() + 2 * last);
        return out;
    }

    // A file of these stereo values (left, right, ...).
    void Add(const std::string& path, std::vector<int16_t> samples) {
        SoundFileFrames f;
        f.samples = std::move(samples);
        f.totalFrames = f.frames();
        files[path] = std::move(f);
    }
    // A file the reader refuses with this reason.
    void AddRefused(const std::string& path, std::string why) {
        SoundFileFrames f;
        f.error = std::move(why);
        files[path] = std::move(f);
    }

    std::map<std::string, SoundFileFrames> files;
    std::vector<std::string> reads;
};
