#pragma once
// Message boxes of the logic shown as modal Qt message boxes with one OK button, and its questions
// with Yes and No. UI thread only.

#include <QPointer>
#include <QWidget>

#include "platform/MessageBox.h"

class QtMessageBox : public MessageBox {
  public:
    // The boxes are centred over the active window, or `parent` (may be null) when none is.
    explicit QtMessageBox(QWidget* parent = nullptr) : parent_(parent) {}
    void show(const std::string& text, const std::string& title, MessageIcon icon) override;
    bool ask(const std::string& text, const std::string& title) override;

  private:
    QPointer<QWidget> parent_;
};
