#pragma once
// The program's message boxes, with a detour for remote commands: while a Collect is alive the
// texts are kept for the remote client instead of shown, since an unattended bench has nobody to
// close a box. UI thread only.

#include <deque>
#include <string>

#include "platform/MessageBox.h"

class RoutedMessageBox : public MessageBox {
  public:
    explicit RoutedMessageBox(MessageBox& shown) : shown_(shown) {}

    void show(const std::string& text, const std::string& title, MessageIcon icon) override {
        if (collecting_ > 0)
            collected_.push_back(text);
        else
            shown_.show(text, title, icon);
    }

    // A question during a remote command has nobody to answer it: the answer is No, so nothing
    // is replaced, and the question is kept like a message.
    bool ask(const std::string& text, const std::string& title) override {
        if (collecting_ > 0) {
            collected_.push_back(text);
            return false;
        }
        return shown_.ask(text, title);
    }

    // Collects the boxes shown during its lifetime: RoutedMessageBox::Collect c(messages);
    class Collect {
      public:
        explicit Collect(RoutedMessageBox& box) : box_(box) { ++box_.collecting_; }
        ~Collect() { --box_.collecting_; }
        Collect(const Collect&) = delete;
        Collect& operator=(const Collect&) = delete;

      private:
        RoutedMessageBox& box_;
    };

    // The oldest collected text, or empty.
    std::string TakeCollected() {
        if (collected_.empty()) return {};
        std::string text = std::move(collected_.front());
        collected_.pop_front();
        return text;
    }

  private:
    MessageBox& shown_;
    int collecting_ = 0;
    std::deque<std::string> collected_;
};
