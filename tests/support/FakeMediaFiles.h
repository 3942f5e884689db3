#pragma once
// A SoundFileReader and an ImageEncoder for tests: canned sound, and pictures "encoded" as text
// that names their size and first pixel.

#include <string>
#include <vector>

#include "platform/ImageEncoder.h"
#include "platform/SoundFileReader.h"

class FakeSoundFileReader : public SoundFileReader {
  public:
    SoundFileContents ReadStereo44100(const std::string& path, int32_t maxFrames) override {
        paths.push_back(path);
        asked.push_back(maxFrames);
        SoundFileContents out = next;
        if (out.values.size() > static_cast<std::size_t>(maxFrames) * 2)
            out.values.resize(static_cast<std::size_t>(maxFrames) * 2);
        return out;
    }
    SoundFileContents next;
    std::vector<std::string> paths;
    std::vector<int32_t> asked;
};

class FakeImageEncoder : public ImageEncoder {
  public:
    std::string EncodePng(const Image& image) override {
        encoded.push_back(image);
        if (fail || image.empty()) return {};
        return "PNG " + std::to_string(image.width) + "x" + std::to_string(image.height);
    }
    bool fail = false;
    std::vector<Image> encoded;
};
