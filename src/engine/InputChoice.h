#pragma once
// The chosen input by what it is, not by its number. deviceId (one of the panel's 50 lines) is
// the device's number in the latest listing; "input" in qm7104.conf names the device itself
// (a sound server source's own name, "alsa:<card id>,<device>", "default", "test-signal"), so
// that when devices come and go the number follows its device, and a device that has gone is
// never replaced by whichever now has its number. UI thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "core/ScopeState.h"
#include "platform/SoundInput.h"

inline constexpr const char* kInputKey = "input";

// A listing of the input devices by number: what the chooser shows, and what each one is.
struct InputListing {
    std::vector<std::string> names;
    std::vector<std::string> keys;
};

// Lists afresh (once): an entry's index is the number open() takes.
InputListing ListInputs(SoundInput& input);

// After a listing: deviceId becomes the number of the remembered input. Returns false when the
// remembered input is not listed (deviceId then keeps its value, and nothing may be opened for
// it). With nothing remembered yet (settings from before inputs were remembered), `adopt` makes
// the input that deviceId names now the remembered one; a negative deviceId (the system's
// default) stays as it is, and a number past the list opens nothing.
bool FollowChosenInput(ScopeState& s, const InputListing& listing, bool adopt = true);

// The entry the chooser highlights: the remembered input's, or -1 when it is not listed.
int ChosenEntry(const ScopeState& s, const InputListing& listing);

// The user picked entry `index`: deviceId and the remembered input both become that device.
void ChooseInput(ScopeState& s, const InputListing& listing, int index);
