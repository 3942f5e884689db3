#pragma once
// Whole-file reads and crash-safe whole-file writes, and the user's configuration folder.
// Plain POSIX underneath; any thread may call them, they share no state.
//
// Readers take only a regular file (or a link to one); a folder, a FIFO or a device is refused
// before it is opened, so a pipe with no writer never holds up the caller. Writers replace only a
// regular file or make a new one; a link is written through, to the file it points to, and stays.
// Every error is a few words for a message after the file's name ("it is a folder").

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config, else the password
// database's home folder plus /.config. Empty when none of them is known.
std::string UserConfigHome();

struct FileBytes {
    std::string bytes;
    std::string error;  // empty when the file was read
    bool ok() const { return error.empty(); }
};

// The first maxBytes bytes of a regular file. A caller that wants to know whether there was more
// asks for one byte beyond its limit.
FileBytes ReadRegularFile(const std::string& path, std::size_t maxBytes);

// The same, for callers that need no reason: nothing when the file cannot be read.
std::optional<std::string> ReadFileBytes(const std::string& path, std::size_t maxBytes);

// A descriptor open for reading on a regular file, for a library that reads it itself; -1 with
// the reason in error otherwise. The caller closes it.
int OpenRegularFile(const std::string& path, std::string& error);

// Whether a save may make a folder that is missing: the program's own configuration folder is
// made on first use, a folder the user named is not.
enum class MissingFolder { Fail, Create };

// Replaces path with bytes so that a reader sees either the old file or the whole new one: writes
// a temporary file beside the target, syncs it and renames it over. The file keeps the old file's
// permissions, or gets those of a new file. On any failure the temporary file is removed, the old
// file is untouched and the reason returned; empty on success.
std::string WriteFileAtomically(const std::string& path, std::string_view bytes,
                                MissingFolder folder = MissingFolder::Fail);

// WriteFileAtomically for the program's own configuration files: the folder is made if need be.
bool ReplaceFileAtomically(const std::string& path, std::string_view bytes);

// Why a save to path would fail before anything is written (a folder or a device there, a
// missing folder); empty when it may go ahead. For writers of more than one file, so that none is
// written when another would be refused.
std::string CheckSaveTarget(const std::string& path);

// Whether a save to path would replace a file that is there now.
bool FileExists(const std::string& path);

// For writers that hand the writing to a library: a new empty file beside the target, written
// under its own name and then put in the target's place by CommitTemporaryFile.
struct TemporaryFile {
    std::string path;    // the temporary file; empty when it could not be made
    std::string target;  // the file the save replaces: the path given, its links followed
    std::string error;
};
TemporaryFile CreateTemporaryBeside(const std::string& path);
// Syncs the temporary file and renames it over the target; on failure it is removed and the
// reason returned. Empty on success.
std::string CommitTemporaryFile(const TemporaryFile& temp);
void DiscardTemporaryFile(const TemporaryFile& temp);
