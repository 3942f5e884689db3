/*
 * Checks the start-up sequence on the scope's state: the values set before any settings file is
 * read, then the repairs made after a first-start file with chosen lines replaced has been parsed.
 * StartWith builds each case by splitting that file on CRLF, replacing the given lines and joining
 * them again, then runs defaults, parse, the two repair steps and FinishStartup in that order.
 * Every case also expects setupBusy, which the defaults set to 1, to be 0 once the whole sequence
 * has run.
 */
#include "panel/Startup.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "panel/SettingsFile.h"
#include "support/TempFolder.h"

namespace {

// The first-start file with some lines replaced, then the start-up steps on it.
std::unique_ptr<ScopeState> StartWith(const std::vector<std::pair<int, std::string>>& changes) {
    // QM_TEST_DATA_DIR is a compile-time path to the test data; the first-start file there is the
    // base every case edits.
    std::string text =
        TempFolder::ReadAll(std::string(QM_TEST_DATA_DIR) + "/tamrikinit-first-start");
    std::vector<std::string> lines;
    // The file's lines end in CRLF, so the split steps past both characters, and the text of each
    // line holds neither of them.
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find("\r\n", start);
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    // Line numbers count from 1, as the settings file's own lines do, so {5, "\"L\""} replaces the
    // fifth line.
    for (const auto& [line, value] : changes) lines[line - 1] = value;
    std::string changed;
    // Every line gets its CRLF back, the last one too, so the parser sees the same layout as the
    // unchanged file.
    for (const std::string& line : lines) changed += line + "\r\n";

    // The steps run in the program's own start-up order; leaving one out changes which repairs a
    // case sees.
    auto s = MakeScopeState();
    SetStartupDefaults(*s);
    ParseSettings(changed, *s);
    RepairLoadedValues(*s);
    RepairStartupFields(*s);
    FinishStartup(*s);
    return s;
}

}  // namespace

TEST(Startup, DefaultsBeforeTheFileIsRead) {
    auto s = MakeScopeState();
    SetStartupDefaults(*s);
    EXPECT_EQ(s->setupBusy, 1);
    EXPECT_EQ(s->zoomScaled, 5.0f);  // not derived from zoom
    EXPECT_EQ(s->traceColor, 0xFF00u);
    EXPECT_EQ(s->levelUnitDivisor, 1000.0);
    // The settings path starts at the program's default, before the file is read.
    EXPECT_EQ(s->settingsPath, DefaultSettingsPath());
    EXPECT_FALSE(s->refSet.has_value());
}

// Each case names the settings lines it replaces and a getter that widens the field it checks to
// double, so fields of different types share one table.
TEST(Startup, RepairsOfLoadedValues) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, std::string>> lines;
        double (*field)(const ScopeState&);
        double expected;
    };
    auto bufferBytes = [](const ScopeState& s) -> double { return s.bufferBytes; };
    auto channelCode = [](const ScopeState& s) -> double { return s.channelCode; };
    auto loadOhms = [](const ScopeState& s) -> double { return s.loadOhms; };
    auto graphWidth = [](const ScopeState& s) -> double { return s.graphWidth; };
    auto logInterval = [](const ScopeState& s) -> double { return s.logInterval; };
    auto vPosLeft = [](const ScopeState& s) -> double { return s.vPosLeft; };
    auto vPosRight = [](const ScopeState& s) -> double { return s.vPosRight; };
    auto cursorsOn = [](const ScopeState& s) -> double { return s.cursorsOn; };
    const Case cases[] = {
        {"zoom 1 takes the long buffer", {{1, "1"}}, bufferBytes, 32768},
        {"zoom 2.5 keeps the short buffer", {{1, "2.5"}}, bufferBytes, 16384},
        {"loaded cursors on start off", {{23, "1"}}, cursorsOn, 0},
        {"L", {{5, "\"L\""}}, channelCode, 1},
        {"R", {{5, "\"R\""}}, channelCode, 0},
        {"M", {{5, "\"M\""}}, channelCode, 2},
        {"other mode counts as L", {{5, "\"X\""}}, channelCode, 1},
        {"empty mode counts as L", {}, channelCode, 1},
        {"dual mode ignores the mode", {{5, "\"L\""}, {6, "1"}}, channelCode, 0},
        {"dual mode 2 is not 0 either", {{5, "\"M\""}, {6, "2"}}, channelCode, 0},
        {"load 0", {{42, "0"}}, loadOhms, 8},
        {"negative load stays", {{42, "-3"}}, loadOhms, -3},
        {"small load stays", {{42, "0.001"}}, loadOhms, 0.001f},
        {"interval 0", {{43, "0"}}, logInterval, 60},
        {"interval stays", {{43, "0.5"}}, logInterval, 0.5},
        {"graph width below 1", {{46, "-5"}}, graphWidth, 60},
        {"graph width 1 stays", {{46, "1"}}, graphWidth, 1},
        {"V position off the ladder stays", {{21, "100"}}, vPosLeft, 100},
        {"V position 0", {{21, "100"}, {22, "0"}}, vPosRight, -220},
    };
    for (const Case& c : cases) {
        auto s = StartWith(c.lines);
        EXPECT_EQ(c.field(*s), c.expected) << c.what;
        EXPECT_EQ(s->setupBusy, 0) << c.what;
    }
}
