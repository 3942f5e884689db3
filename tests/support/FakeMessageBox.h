#pragma once
// A MessageBox for tests: records what would have been shown, and answers questions from a queue
// (No when it is empty).

#include <deque>
#include <functional>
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
        if (whileShown) whileShown();
    }
    bool ask(const std::string& text, const std::string& title) override {
        asked.push_back({text, title, MessageIcon::None});
        if (answers.empty()) return false;
        const bool yes = answers.front();
        answers.pop_front();
        return yes;
    }
    std::vector<Shown> shown;
    std::vector<Shown> asked;
    std::deque<bool> answers;
    // Runs while a box is up, as events would in its modal loop.
    std::function<void()> whileShown;
};
