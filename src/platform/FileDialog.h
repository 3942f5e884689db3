#pragma once
// Open and save file dialogs: one object shared by every command that picks a file, so the path
// chosen last, by any of them, is offered again the next time. Modal; UI thread only.

#include <optional>
#include <string>
#include <vector>

struct FileChoice {
    std::string path;  // as the user chose or typed it: no extension is added
    int filter = 0;    // index into the filters the dialog was shown with
};

class FileDialog {
  public:
    virtual ~FileDialog() = default;

    // filters are "Description (*.ext *.ext2)" entries; the first is selected at the start.
    // Nothing when the user cancels. The open dialog only accepts a file that exists.
    virtual std::optional<FileChoice> open(const std::string& title,
                                           const std::vector<std::string>& filters) = 0;
    virtual std::optional<FileChoice> save(const std::string& title,
                                           const std::vector<std::string>& filters) = 0;
};
