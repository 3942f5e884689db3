#pragma once
// The settings file: 50 lines, one value each, written by Off and read at start-up.

#include <string>

#include "core/ScopeState.h"

// $XDG_CONFIG_HOME/qm7104/tamrikinit, or ~/.config/qm7104/tamrikinit.
std::string DefaultSettingsPath();

// Reads s.settingsPath into the persistent fields; a field whose line is missing or damaged
// keeps its value. A value its field cannot hold, and a zoom or gain of zero or below, is a
// damaged line. Never fails.
void ReadSettingsFile(ScopeState& s);

// Writes the persistent fields to s.settingsPath, replacing the old file atomically and creating
// its folder. Returns false when the file could not be written (the old file is then untouched),
// with the reason in why when it is given.
bool WriteSettingsFile(const ScopeState& s, std::string* why = nullptr);

// The same on text, for tests and fuzzing: the file's bytes in and out.
void ParseSettings(const std::string& bytes, ScopeState& s);
std::string FormatSettings(const ScopeState& s);
