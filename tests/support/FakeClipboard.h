#pragma once
// A Clipboard for tests: keeps what was put on it and counts the clears.

#include <string>

#include "platform/Clipboard.h"

class FakeClipboard : public Clipboard {
  public:
    void clear() override {
        ++clears;
        image = {};
        text.clear();
        hasImage = false;
    }
    void setImage(const Image& i) override {
        image = i;
        hasImage = true;
    }
    void setText(const std::string& t) override { text = t; }

    Image image;
    bool hasImage = false;
    std::string text;
    int clears = 0;
};
