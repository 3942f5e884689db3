#pragma once
// PNG files of the logic's pictures through QImage. UI thread only.

#include "platform/ImageEncoder.h"

class QtImageEncoder : public ImageEncoder {
  public:
    std::string EncodePng(const Image& image) override;
};
