#pragma once
// A MessageBox for tests: records what would have been shown.

#include <string>
#include <vector>

#include "platform/MessageBox.h"

class FakeMessageBox : public MessageBox {
  public:
    struct Shown {
        std::string text;
        std::string title;
        MessageIcon icon;
    };
    void show(const std::string& text, const std::string& title, MessageIcon icon) override {
        shown.push_back({text, title, icon});
    }
    std::vector<Shown> shown;
};
