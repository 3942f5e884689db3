#pragma once
// Modal message boxes with a fixed text, an optional title and icon, and one OK button; and the
// one question the program asks, with Yes and No. Called on the UI thread only.

#include <string>

enum class MessageIcon { None, Warning };

class MessageBox {
  public:
    virtual ~MessageBox() = default;
    virtual void show(const std::string& text, const std::string& title, MessageIcon icon) = 0;
    // A question with Yes and No buttons, No the default; true for Yes.
    virtual bool ask(const std::string& text, const std::string& title) = 0;
};
