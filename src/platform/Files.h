#pragma once
// Whole-file reads and crash-safe whole-file writes, and the user's configuration folder.
// Plain POSIX underneath; any thread may call them, they share no state.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config, else the password
// database's home folder plus /.config. Empty when none of them is known.
std::string UserConfigHome();

// The first maxBytes bytes of a file; empty when the file cannot be opened or read.
std::optional<std::string> ReadFileBytes(const std::string& path, std::size_t maxBytes);

// Replaces path with bytes so that a reader sees either the old file or the whole new one:
// creates the folder, writes a temporary file beside the target, syncs it and renames it over.
// The file keeps the old file's permissions, or gets those of a new file. On any failure the
// temporary file is removed, the old file is untouched and false returned.
bool ReplaceFileAtomically(const std::string& path, std::string_view bytes);
