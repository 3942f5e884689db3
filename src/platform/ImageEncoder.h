#pragma once
// Encodes pictures in file formats other programs read. UI thread only.

#include <string>

#include "core/Image.h"

class ImageEncoder {
  public:
    virtual ~ImageEncoder() = default;
    // The bytes of a PNG file of the image; empty when it cannot be encoded.
    virtual std::string EncodePng(const Image& image) = 0;
};
