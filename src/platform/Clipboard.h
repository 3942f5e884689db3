#pragma once
// The system clipboard. UI thread only.

#include <string>

#include "core/Image.h"

class Clipboard {
  public:
    virtual ~Clipboard() = default;
    virtual void clear() = 0;
    virtual void setImage(const Image& image) = 0;
    virtual void setText(const std::string& text) = 0;  // UTF-8, put as plain text
};
