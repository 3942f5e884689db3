/*
 * Checks how a chosen audio input is remembered by its key and followed as the device listing
 * changes. Each case sets a stored key under kInputKey and a deviceId, then checks what
 * FollowChosenInput returns, the deviceId it leaves, the entry ChosenEntry highlights and the key
 * kept afterwards. ChooseInput is the path that sets the index and the key together.
 */
#include "engine/InputChoice.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// Names are filler made from each key, so a case only lists keys.
InputListing Listing(std::vector<std::string> keys) {
    InputListing l;
    for (const std::string& k : keys) l.names.push_back("Name of " + k);
    // The keys are moved only after the loop has read them; moving first would leave the names
    // empty.
    l.keys = std::move(keys);
    return l;
}

// Row one as a trace: usb.mic is remembered with deviceId 1 and now sits at index 2, so the input
// opens, deviceId becomes 2 and entry 2 is highlighted. A highlighted value of -1 means no entry
// is marked.
TEST(InputChoice, TheNumberFollowsItsDeviceAndAGoneDeviceHasNone) {
    struct Case {
        const char* what;
        const char* remembered;  // nullptr: nothing in qm7104.conf
        int32_t deviceId;
        std::vector<std::string> now;
        bool opens;
        int32_t deviceIdAfter;
        int highlighted;
        const char* rememberedAfter;
    };
    const Case cases[] = {
        {"a device listed before it takes its number",
         "usb.mic",
         1,
         {"default", "hdmi.monitor", "usb.mic", "test-signal"},
         true,
         2,
         2,
         "usb.mic"},
        {"unplugged: the test signal now has its number",
         "usb.mic",
         1,
         {"default", "test-signal"},
         false,
         1,
         -1,
         "usb.mic"},
        {"server down: only ALSA and the test signal",
         "tone.monitor",
         0,
         {"alsa:default", "alsa:PCH,0", "test-signal"},
         false,
         0,
         -1,
         "tone.monitor"},
        {"the server's default is not ALSA's",
         "default",
         0,
         {"alsa:default", "test-signal"},
         false,
         0,
         -1,
         "default"},
        {"old settings: the number is adopted",
         nullptr,
         1,
         {"default", "usb.mic", "test-signal"},
         true,
         1,
         1,
         "usb.mic"},
        {"old settings past the list: nothing opens",
         nullptr,
         3,
         {"default", "test-signal"},
         false,
         3,
         -1,
         nullptr},
        {"negative: the system's default, nothing to remember",
         nullptr,
         -1,
         {"default", "test-signal"},
         true,
         -1,
         -1,
         nullptr},
        {"an empty value counts as none", "", 0, {"default", "test-signal"}, true, 0, 0, "default"},
    };
    for (const Case& c : cases) {
        auto s = MakeScopeState();
        // An empty string is still stored here because the pointer is not null; that row expects
        // index 0 to be adopted as default, as with no key.
        if (c.remembered) s->conf.SetString(kInputKey, c.remembered);
        s->deviceId = c.deviceId;
        const InputListing now = Listing(c.now);
        EXPECT_EQ(FollowChosenInput(*s, now), c.opens) << c.what;
        EXPECT_EQ(s->deviceId, c.deviceIdAfter) << c.what;
        EXPECT_EQ(ChosenEntry(*s, now), c.highlighted) << c.what;
        // With the fallback "?" a missing key fails the comparison; with "" an absent and an empty
        // key both pass.
        if (c.rememberedAfter)
            EXPECT_EQ(s->conf.GetString(kInputKey, "?"), c.rememberedAfter) << c.what;
        else
            EXPECT_EQ(s->conf.GetString(kInputKey, ""), "") << c.what;
    }
}

// The false argument still lets index 1 open, but unlike the old-settings row no key is written
// and deviceId stays.
TEST(InputChoice, StartUpFollowsButAdoptsNothing) {
    auto s = MakeScopeState();
    s->deviceId = 1;
    EXPECT_TRUE(FollowChosenInput(*s, Listing({"default", "usb.mic"}), false));
    EXPECT_FALSE(s->conf.Has(kInputKey));
    EXPECT_EQ(s->deviceId, 1);
}

// Index 7 lies past the three entries, so the values from index 1 stay. Once usb.mic is gone
// nothing opens; when it comes back at index 3, deviceId follows it.
TEST(InputChoice, AChoiceRemembersTheDeviceAndComesBackWhenItDoes) {
    auto s = MakeScopeState();
    const InputListing before = Listing({"default", "usb.mic", "test-signal"});
    ChooseInput(*s, before, 1);
    ChooseInput(*s, before, 7);  // outside the list: no choice
    EXPECT_EQ(s->deviceId, 1);
    EXPECT_EQ(s->conf.GetString(kInputKey, ""), "usb.mic");
    EXPECT_FALSE(FollowChosenInput(*s, Listing({"default", "test-signal"})));
    EXPECT_TRUE(FollowChosenInput(*s, Listing({"default", "hdmi", "line", "usb.mic"})));
    EXPECT_EQ(s->deviceId, 3);
}

}  // namespace
