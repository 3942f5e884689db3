// The help topics against the program: every number a topic states about a control or a
// read-out is the one the code gives.

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Levels.h"
#include "help/RichText.h"
#include "logger/DataLogger.h"
#include "panel/FrontPanel.h"
#include "panel/Startup.h"
#include "remote/ScpiCommands.h"
#include "remote/ScpiSession.h"
#include "support/FakeCaptureCommands.h"
#include "support/FakeMessageBox.h"
#include "support/FakeWindowHost.h"
#include "support/RecordingSurface.h"

namespace {

std::string Topic(const char* name) {
    const std::optional<RtfDocument> doc =
        ReadRtfFile(std::string(QM_TEST_DATA_DIR) + "/../../help/" + name);
    if (!doc || !doc->damage.empty()) return {};
    // Line breaks and paragraph ends read as spaces, for searching.
    std::string text = PlainText(*doc);
    for (char& c : text)
        if (c == '\n') c = ' ';
    return text;
}

// The level a read-out shows for a peak-to-peak value with no reference, to one decimal.
std::string LevelOfPeakToPeak(int32_t max, int32_t min) {
    auto s = MakeScopeState();
    SetStartupDefaults(*s);
    PanelView panel;
    s->peakMaxLeft = max;
    s->peakMinLeft = min;
    UpdateLevelReadouts(*s, panel);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", s->levelLeft);
    return buf;
}

struct Panel {
    Panel() {
        front.SetStartupSettingsPath("");
        front.Startup();
    }
    // Clicks until the value stops changing; returns the value reached.
    int32_t ClickToTheEnd(const char* control, const int32_t& value) {
        for (int i = 0; i < 100; ++i) {
            const int32_t before = value;
            front.Click(control);
            if (value == before) break;
        }
        return value;
    }
    std::unique_ptr<ScopeState> owned = MakeScopeState();
    ScopeState& s = *owned;
    PanelView view;
    RecordingSurface picture1, picture3;
    Screen screen{picture1, picture3};
    FakeMessageBox messages;
    FakeWindowHost window;
    FakeCaptureCommands capture;
    FrontPanel front{s, view, screen, messages, window, capture};
};

TEST(HelpTopics, FullScaleIsStatedAsTheReadOutsShowIt) {
    // Half of full scale (32768 peak to peak), and a full-scale sine.
    const std::string half = LevelOfPeakToPeak(16384, -16384);
    const std::string full = LevelOfPeakToPeak(32767, -32767);
    EXPECT_EQ(half, "90.3");
    EXPECT_EQ(full, "96.3");
    for (const char* topic : {"Welcome.rtf", "OpHelp.rtf"}) {
        SCOPED_TRACE(topic);
        const std::string text = Topic(topic);
        ASSERT_FALSE(text.empty());
        EXPECT_NE(text.find("32768 units peak-to-peak"), std::string::npos);
        EXPECT_NE(text.find(half + " dBr"), std::string::npos);
        EXPECT_NE(text.find("full-scale sine " + full + " dBr"), std::string::npos);
        EXPECT_EQ(text.find("90 dB"), std::string::npos);
    }
}

TEST(HelpTopics, TriggerTolerateAndDelayStepsAreTheButtonsOwn) {
    Panel p;
    const int32_t low = p.ClickToTheEnd("Label65", p.s.trigTolerance);
    const int32_t high = p.ClickToTheEnd("Label66", p.s.trigTolerance);
    p.front.Click("Label65");
    const int32_t step = high - p.s.trigTolerance;
    const int32_t noDelay = p.ClickToTheEnd("Label58", p.s.trigDelay);
    p.front.Click("Label57");
    const int32_t delayStep = p.s.trigDelay - noDelay;
    const int32_t longest = p.ClickToTheEnd("Label57", p.s.trigDelay);

    const std::string text = Topic("OpHelp.rtf");
    const std::string tolerance = "(Trigtol, " + std::to_string(low) + " to " +
                                  std::to_string(high) + " in steps of " + std::to_string(step) +
                                  ")";
    EXPECT_NE(text.find(tolerance), std::string::npos) << tolerance;
    const std::string delay = "in steps of " + std::to_string(delayStep) + " samples";
    EXPECT_NE(text.find(delay), std::string::npos) << delay;
    const std::string range = "(" + std::to_string(noDelay) + " to " + std::to_string(longest) +
                              " samples, shown as Trig dly)";
    EXPECT_NE(text.find(range), std::string::npos) << range;
}

TEST(HelpTopics, TheLoggerIntervalRuleIsTheLoggersOwn) {
    char shortest[16];
    std::snprintf(shortest, sizeof shortest, "%g", kMinLogInterval);
    const std::string text = Topic("LogHelp.rtf");
    EXPECT_NE(text.find("must be at least " + std::string(shortest) + " seconds"),
              std::string::npos);
    EXPECT_NE(text.find("once every interval"), std::string::npos);
    EXPECT_EQ(text.find("(1 to 60)"), std::string::npos);
}

// The SCPI headers a topic writes, as a client would send them (":BODE:STARt", "*OPC?",
// ":MEAS:FREQ?"), without the "?" a query ends with.
std::vector<std::string> HeadersIn(const std::string& text) {
    // A node may end in "<n>", a numeric suffix (":SOURce<n>:FREQuency"): read as none.
    static const std::regex header(
        R"((^|[\s(`"',;|])(\*[A-Za-z]{3}|:[A-Za-z][A-Za-z0-9]*(?:<n>)?(?::[A-Za-z][A-Za-z0-9]*(?:<n>)?)*)\??)");
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), header);
         it != std::sregex_iterator(); ++it)
        found.push_back(std::regex_replace((*it)[2].str(), std::regex("<n>"), ""));
    return found;
}

std::string WithoutQuery(std::string_view pattern) {
    if (!pattern.empty() && pattern.back() == '?') pattern.remove_suffix(1);
    return std::string(pattern);
}

// Each instrument's topic lists its remote commands: every row of the command table is named in
// its topic (a new row cannot go undocumented), and every header a topic names is one the
// program answers (a renamed or dropped command cannot stay in the help).
TEST(HelpTopics, TheRemoteCommandsAreTheTablesOwn) {
    struct Topic_ {
        const char* file;
        std::vector<std::string_view> roots;  // the first node of its commands; none: the rest
        std::vector<std::string> headers;
    } topics[] = {
        {"SpectrumHelp.rtf", {":SPECtrum"}, {}},
        {"GeneratorHelp.rtf", {":SOURce", ":OUTPut"}, {}},
        {"BodeHelp.rtf", {":BODE"}, {}},
        {"RemoteHelp.rtf", {}, {}},
    };
    for (Topic_& t : topics) {
        const std::string text = Topic(t.file);
        ASSERT_FALSE(text.empty()) << t.file;
        t.headers = HeadersIn(text);
    }
    const auto topicOf = [&](std::string_view pattern) -> Topic_& {
        for (Topic_& t : topics)
            for (std::string_view root : t.roots)
                if (pattern.substr(0, root.size()) == root) return t;
        return topics[3];
    };
    const auto names = [](std::string_view pattern, const std::string& header) {
        return ScpiHeaderMatches(WithoutQuery(pattern), header);
    };

    for (const ScpiCommand& row : ScpiCommandTable()) {
        const Topic_& t = topicOf(row.pattern);
        bool named = false;
        for (const std::string& h : t.headers) named = named || names(row.pattern, h);
        EXPECT_TRUE(named) << row.pattern << " is not in " << t.file;
    }
    for (const Topic_& t : topics)
        for (const std::string& h : t.headers) {
            bool known = false;
            for (const ScpiCommand& row : ScpiCommandTable())
                known = known || names(row.pattern, h);
            EXPECT_TRUE(known) << t.file << " names " << h << ", which no command answers";
        }
}

// The conformance table of the remote topic ("long | short | forms | parameter | MIN, MAX, DEF |
// answers", a command a line) holds every header of the command table and no other, each with
// its short form, whether it is a command, a query or both, and for a numeric setting its
// range, unit and MIN/MAX/DEF as the tree takes them.
TEST(HelpTopics, TheConformanceTableIsTheCommandTable) {
    const std::optional<RtfDocument> doc =
        ReadRtfFile(std::string(QM_TEST_DATA_DIR) + "/../../help/RemoteHelp.rtf");
    ASSERT_TRUE(doc && doc->damage.empty());
    struct Entry {
        std::vector<std::string> cells;
        bool seen = false;
    };
    std::map<std::string, Entry> entries;  // by long form, "<n>" for "#"
    std::istringstream lines(PlainText(*doc));
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || (line[0] != ':' && line[0] != '*')) continue;
        std::vector<std::string> cells;
        for (size_t from = 0;;) {
            const size_t bar = line.find(" | ", from);
            cells.push_back(line.substr(from, bar - from));
            if (bar == std::string::npos) break;
            from = bar + 3;
        }
        if (cells.size() != 6) continue;  // prose that begins with a header
        EXPECT_TRUE(entries.emplace(cells[0], Entry{cells}).second) << "twice: " << cells[0];
    }
    ASSERT_GT(entries.size(), 50u);

    // The rows of the command table by header, a command and its query together.
    std::map<std::string, std::vector<const ScpiCommand*>> rows;
    for (const ScpiCommand& row : ScpiCommandTable()) {
        std::string key = WithoutQuery(row.pattern);
        for (size_t at; (at = key.find('#')) != std::string::npos;) key.replace(at, 1, "<n>");
        rows[key].push_back(&row);
    }
    for (const auto& [key, group] : rows) {
        auto it = entries.find(key);
        if (it == entries.end()) {
            ADD_FAILURE() << key << " is not in the conformance table";
            continue;
        }
        it->second.seen = true;
        const std::vector<std::string>& c = it->second.cells;
        std::string shortForm;
        for (char ch : WithoutQuery(group.front()->pattern))
            if (ch == '#')
                shortForm += "<n>";
            else if (!std::islower(static_cast<unsigned char>(ch)))
                shortForm += ch;
        EXPECT_EQ(c[1], shortForm) << key;
        bool command = false, query = false;
        const ScpiNumeric* numeric = nullptr;
        for (const ScpiCommand* row : group) {
            (row->pattern.back() == '?' ? query : command) = true;
            if (!row->numeric) continue;
            numeric = row->numeric;
            // A numeric setting takes its one number; its query MIN, MAX or DEF, or nothing.
            EXPECT_EQ(row->maxParams, 1) << row->pattern;
        }
        EXPECT_EQ(c[2], command && query ? "command, query" : query ? "query" : "command") << key;
        if (!numeric) {
            EXPECT_EQ(c[4], "-") << key;
            continue;
        }
        EXPECT_EQ(c[4], "MIN " + ScpiNumber(numeric->min) + ", MAX " + ScpiNumber(numeric->max) +
                            ", DEF " + ScpiNumber(numeric->def))
            << key;
        std::string range = ScpiNumber(numeric->min) + " to " + ScpiNumber(numeric->max);
        if (numeric->unit != ScpiQuantity::None)
            range += " " + std::string(ScpiUnitName(numeric->unit));
        EXPECT_NE(c[3].find(range), std::string::npos) << key << ": " << c[3] << " lacks " << range;
    }
    for (const auto& [key, entry] : entries)
        EXPECT_TRUE(entry.seen) << key << " is in the conformance table but not the command table";
}

}  // namespace
