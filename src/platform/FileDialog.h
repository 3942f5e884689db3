#pragma once
// Open and save file dialogs: one object shared by every command that picks a file, so the path
// chosen last, by any of them, is offered again the next time (with the extension of the kind of
// file the dialog is for). Modal; UI thread only.

#include <optional>
#include <string>
#include <vector>

class MessageBox;

struct FileChoice {
    std::string path;  // as the user chose or typed it: no extension is added
    int filter = 0;    // index into the filters the dialog was shown with
};

class FileDialog {
  public:
    virtual ~FileDialog() = default;

    // filters are "Description (*.ext *.ext2)" entries; the first is selected at the start.
    // Nothing when the user cancels. The open dialog only accepts a file that exists; the save
    // dialog asks before it lets the user choose a file that exists.
    virtual std::optional<FileChoice> open(const std::string& title,
                                           const std::vector<std::string>& filters) = 0;
    virtual std::optional<FileChoice> save(const std::string& title,
                                           const std::vector<std::string>& filters) = 0;
};

// The first extension of a filter, with its point: ".odf" from "Data (*.odf *.txt)"; empty when
// the filter has none ("*" or "*.*").
std::string FilterExtension(const std::string& filter);

// The path a dialog for filter offers when last was chosen before: last with its extension
// replaced by the filter's; a name without an extension as it is. "test1.csv" in a dialog for
// "*.odf" is offered as "test1.odf".
std::string OfferedPath(const std::string& last, const std::string& filter);

// The name a save writes when it adds ext (".wav") to a chosen name that does not end in it, in
// any case. The dialog asked only about the name as chosen; when another name is written and a
// file of that name is there, the user is asked here. Nothing when the user keeps that file.
std::optional<std::string> NameToWrite(const std::string& chosen, const std::string& ext,
                                       MessageBox& messages);

// A save dialog and the name to write: a typed name without an extension gets the chosen
// filter's (asking, as NameToWrite does, about replacing a file of the name actually written);
// a name with one, or a filter without one ("All files (*)"), is written as chosen. Nothing when
// the user cancels or keeps the file that is there.
std::optional<std::string> ChooseFileToWrite(FileDialog& dialog, MessageBox& messages,
                                             const std::string& title,
                                             const std::vector<std::string>& filters);
