#pragma once
// The program's one file dialog on Qt: a modal QFileDialog (Qt's own, so it looks and behaves the
// same on every desktop and in tests) that offers the path chosen last again. UI thread only.

#include <QPointer>
#include <QString>
#include <QWidget>

#include "platform/FileDialog.h"

class QtFileDialog : public FileDialog {
  public:
    // The dialogs are centred over the active window, or `parent` (may be null) when none is.
    explicit QtFileDialog(QWidget* parent = nullptr) : parent_(parent) {}

    std::optional<FileChoice> open(const std::string& title,
                                   const std::vector<std::string>& filters) override;
    std::optional<FileChoice> save(const std::string& title,
                                   const std::vector<std::string>& filters) override;

    // The path chosen last; empty before the first choice.
    const QString& lastPath() const { return lastPath_; }

    // The object name of the dialog while it shows, for tests that drive it.
    static constexpr const char* kObjectName = "dlgfile";

  private:
    std::optional<FileChoice> Show(bool save, const std::string& title,
                                   const std::vector<std::string>& filters);

    QPointer<QWidget> parent_;
    QString lastPath_;
};
