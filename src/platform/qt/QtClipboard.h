#pragma once
// The system clipboard through Qt. UI thread only.

#include "platform/Clipboard.h"

class QtClipboard : public Clipboard {
  public:
    void clear() override;
    void setImage(const Image& image) override;
    void setText(const std::string& text) override;
};
