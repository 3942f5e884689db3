#pragma once
// qm7104.conf on disk: read into a ConfStore and written from one, beside the panel's settings
// file. Written atomically like the other files (a reader sees the old file or the whole new one).

#include <string>

#include "core/ConfStore.h"

// The same folder as the settings file, named qm7104.conf; empty for an empty settings path.
std::string ConfPathBeside(const std::string& settingsPath);

// Replaces conf's contents with the file's; a missing or unreadable file leaves conf empty, so
// every getter gives its default. Returns false when the file could not be read.
bool ReadConfFile(const std::string& path, ConfStore& conf);

// Writes conf to path (temporary file, then rename). Returns false when it could not be written,
// with the reason in why when it is given; the old file is then untouched.
bool WriteConfFile(const std::string& path, const ConfStore& conf, std::string* why = nullptr);
