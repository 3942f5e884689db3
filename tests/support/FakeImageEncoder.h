#pragma once
// An ImageEncoder for tests: pictures "encoded" as text that names their size.

#include <string>
#include <vector>

#include "platform/ImageEncoder.h"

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
