/*
 * Keeps deviceId tied to a device's key rather than to its place in the list. ListInputs builds
 * parallel name and key lists indexed by device number. The key remembered in conf is looked up in
 * that listing: FollowChosenInput runs after each listing, ChosenEntry gives the chooser's
 * highlight, and ChooseInput records a pick in both deviceId and conf.
 */
#include "engine/InputChoice.h"

InputListing ListInputs(SoundInput& input) {
    InputListing listing;
    const int32_t count = input.deviceCount();
    for (int32_t id = 0; id < count; ++id) {
        listing.names.push_back(input.deviceName(id));
        listing.keys.push_back(input.deviceKey(id));
    }
    return listing;
}

namespace {

int IndexOf(const InputListing& listing, const std::string& key) {
    // An empty key matches nothing, not even an empty key in the listing.
    if (key.empty()) return -1;
    for (std::size_t i = 0; i < listing.keys.size(); ++i)
        if (listing.keys[i] == key) return static_cast<int>(i);
    return -1;
}

// Empty when nothing is remembered, an empty value included.
std::string Remembered(const ScopeState& s) {
    return s.conf.GetString(kInputKey, "");
}

}  // namespace

bool FollowChosenInput(ScopeState& s, const InputListing& listing, bool adopt) {
    if (Remembered(s).empty()) {
        if (adopt && s.deviceId >= 0 && s.deviceId < static_cast<int32_t>(listing.keys.size()) &&
            !listing.keys[static_cast<std::size_t>(s.deviceId)].empty())
            s.conf.SetString(kInputKey, listing.keys[static_cast<std::size_t>(s.deviceId)]);
        // A negative deviceId passes as the system default; a number at or past the end fails.
        return s.deviceId < static_cast<int32_t>(listing.keys.size());
    }
    const int index = IndexOf(listing, Remembered(s));
    if (index < 0) return false;
    s.deviceId = index;
    return true;
}

int ChosenEntry(const ScopeState& s, const InputListing& listing) {
    if (Remembered(s).empty()) {
        return s.deviceId >= 0 && s.deviceId < static_cast<int32_t>(listing.names.size())
                   ? s.deviceId
                   : -1;
    }
    return IndexOf(listing, Remembered(s));
}

void ChooseInput(ScopeState& s, const InputListing& listing, int index) {
    if (index < 0 || index >= static_cast<int>(listing.keys.size())) return;
    s.deviceId = index;
    s.conf.SetString(kInputKey, listing.keys[static_cast<std::size_t>(index)]);
}
