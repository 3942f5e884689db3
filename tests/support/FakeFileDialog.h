#pragma once
// A FileDialog for tests: answers from a queue (cancel when it is empty) and records each showing.

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/FileDialog.h"

class FakeFileDialog : public FileDialog {
  public:
    struct Shown {
        bool save;
        std::string title;
        std::vector<std::string> filters;
    };

    std::optional<FileChoice> open(const std::string& title,
                                   const std::vector<std::string>& filters) override {
        return Answer(false, title, filters);
    }
    std::optional<FileChoice> save(const std::string& title,
                                   const std::vector<std::string>& filters) override {
        return Answer(true, title, filters);
    }

    // The next answer: a path (with the filter chosen), or nothing for cancel.
    void Choose(const std::string& path, int filter = 0) {
        answers.push_back(FileChoice{path, filter});
    }
    void Cancel() { answers.push_back(std::nullopt); }

    std::deque<std::optional<FileChoice>> answers;
    std::vector<Shown> shown;
    // Runs while the dialog is up, as events would in its modal loop.
    std::function<void()> whileShown;

  private:
    std::optional<FileChoice> Answer(bool save, const std::string& title,
                                     const std::vector<std::string>& filters) {
        shown.push_back({save, title, filters});
        if (whileShown) whileShown();
        if (answers.empty()) return std::nullopt;
        std::optional<FileChoice> a = answers.front();
        answers.pop_front();
        return a;
    }
};
