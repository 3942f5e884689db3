#pragma once
// The window a modal dialog or message box belongs to: the active window, whose command opened
// it, or the given one when none is active. The dialog is centred over it and, when it closes
// (saved, cancelled or answered), that window is active again: the face is not raised over the
// instrument that asked. UI thread only.

#include <QApplication>
#include <QPointer>
#include <QWidget>

class DialogOwner {
  public:
    explicit DialogOwner(QWidget* fallback) {
        QWidget* active = QApplication::activeWindow();
        owner_ = active ? active : fallback;
    }
    ~DialogOwner() {
        if (!owner_ || !owner_->isVisible()) return;
        owner_->raise();
        owner_->activateWindow();
    }
    DialogOwner(const DialogOwner&) = delete;
    DialogOwner& operator=(const DialogOwner&) = delete;

    QWidget* widget() const { return owner_; }

  private:
    QPointer<QWidget> owner_;
};
