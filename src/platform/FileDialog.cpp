/*
 * Handles extensions for file dialogs. It reads the first extension out of a filter string and
 * swaps it into the last-used path that is offered next. After a save dialog, it adds the
 * extension to a typed name that has none, and asks before that longer name replaces an existing
 * file.
 */
#include "platform/FileDialog.h"

#include <algorithm>
#include <cctype>

#include "core/Names.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"

std::string FilterExtension(const std::string& filter) {
    const std::size_t star = filter.find("*.");
    if (star == std::string::npos) return {};
    // The extension ends at the next space, semicolon or parenthesis. For "Data (*.odf *.txt)",
    // star is 6 and end is 11, so substr(7, 4) gives ".odf".
    const std::size_t end = filter.find_first_of(" ;)", star);
    std::string ext = filter.substr(star + 1, end == std::string::npos ? end : end - star - 1);
    if (ext == "." || ext == ".*") return {};
    return ext;
}

std::string OfferedPath(const std::string& last, const std::string& filter) {
    const std::string ext = FilterExtension(filter);
    if (last.empty() || ext.empty()) return last;
    const std::size_t slash = last.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    if (nameStart == last.size()) return last;  // a folder
    // A point found only in a folder name, as in "/a.b/test", lies before nameStart and is treated
    // as no extension.
    const std::size_t dot = last.rfind('.');
    // A leading point makes a hidden name, not an extension. A name without one is offered as
    // it is: a display file may be saved under a bare name, and loaded again by it.
    if (dot == std::string::npos || dot <= nameStart) return last;
    return last.substr(0, dot) + ext;
}

std::optional<std::string> NameToWrite(const std::string& chosen, const std::string& ext,
                                       MessageBox& messages) {
    // A name already ending in ext in any case, such as "A.WAV" for ".wav", is the one the dialog
    // itself asked about, so no second question is needed.
    if (EndsWithNoCase(chosen, ext)) return chosen;
    const std::string written = chosen + ext;
    if (FileExists(written) &&
        !messages.ask(written + " already exists.\nDo you want to replace it?", ""))
        return std::nullopt;
    return written;
}

std::optional<std::string> ChooseFileToWrite(FileDialog& dialog, MessageBox& messages,
                                             const std::string& title,
                                             const std::vector<std::string>& filters) {
    const std::optional<FileChoice> chosen = dialog.save(title, filters);
    if (!chosen || chosen->path.empty()) return std::nullopt;
    // A filter index out of range, including a negative one after the cast, gives no extension, so
    // the path is written as chosen.
    const size_t index = static_cast<size_t>(chosen->filter);
    const std::string ext = index < filters.size() ? FilterExtension(filters[index]) : "";
    const size_t slash = chosen->path.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = chosen->path.rfind('.');
    const bool hasExtension = dot != std::string::npos && dot > nameStart;
    if (ext.empty() || hasExtension) return chosen->path;
    return NameToWrite(chosen->path, ext, messages);
}
