#include "panel/SettingsFile.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "panel/Startup.h"
#include "support/TempFolder.h"

namespace {

std::string FirstStartFile() {
    return TempFolder::ReadAll(std::string(QM_TEST_DATA_DIR) + "/tamrikinit-first-start");
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

std::string Join(const std::vector<std::string>& lines, const char* ending = "\r\n") {
    std::string text;
    for (const std::string& line : lines) text += line + ending;
    return text;
}

// The start-up steps that touch the record, with the settings file at path.
void StartUp(ScopeState& s, const std::string& path) {
    SetStartupDefaults(s);
    s.settingsPath = path;
    ReadSettingsFile(s);
    RepairLoadedValues(s);
    RepairStartupFields(s);
    FinishStartup(s);
}

std::unique_ptr<ScopeState> Defaults() {
    auto s = MakeScopeState();
    SetStartupDefaults(*s);
    return s;
}

// One distinct value per line, so that a line read into the wrong field shows. Floats are exact
// in single precision; line 10 has no leading zero; lines 19 and 20 both carry hPosition.
const std::vector<std::string> kNumbered = {
    "2.5",  "0.015625", "3",    "-4",     "\"L\"", "6",  "7",     "8",    "700",  ".5",
    "256",  "1",        "13",   "1234.5", "1E+07", "16", "17",    "18",   "300",  "500",
    "100",  "-2200",    "23",   "24",     "25",    "26", "4.75",  "28",   "29",   "30",
    "31",   "32",       "33",   "34",     "35",    "36", "37",    "38",   "39",   "-40000",
    "2100", "-3",       "0.25", "44",     "45",    "46", "1E+20", "-1.5", "0.75", "50",
};

}  // namespace

TEST(SettingsFile, FirstStartWritesTheFirstStartFile) {
    TempFolder folder;
    // Neither the file nor its folder exists yet: writing creates the folder.
    std::string path = folder.file("config/qm7104/tamrikinit");
    auto s = MakeScopeState();
    StartUp(*s, path);

    EXPECT_EQ(s->bufferBytes, 16384);
    // The empty mode draws the left channel, and is still written as it was: empty.
    EXPECT_EQ(s->channelCode, 1);
    EXPECT_EQ(s->setupBusy, 0);
    EXPECT_EQ(FormatSettings(*s), FirstStartFile());

    ASSERT_TRUE(WriteSettingsFile(*s));
    EXPECT_EQ(TempFolder::ReadAll(path), FirstStartFile());

    // Read back through the file into an empty record: every line lands where it came from.
    auto again = MakeScopeState();
    again->refSet = 1;  // the empty line 12 clears it
    again->settingsPath = path;
    ReadSettingsFile(*again);
    EXPECT_FALSE(again->refSet.has_value());
    EXPECT_EQ(again->zoomScaled, 5.0f);
    EXPECT_EQ(FormatSettings(*again), FirstStartFile());
}

TEST(SettingsFile, EachLineReachesItsField) {
    auto s = Defaults();
    ParseSettings(Join(kNumbered), *s);

    // The float lines are exact, so every numeric field compares equal to its line's number.
    struct Line {
        int number;
        double value;
    };
    auto At = [](int number, double value) { return Line{number, value}; };
    const Line numeric[] = {
        At(1, s->zoom),
        At(2, s->gainLeft),
        At(3, s->gridOn),
        At(4, s->spareInteger),
        At(6, s->dualMode),
        At(7, s->triggerOn),
        At(8, s->trigSourceRight),
        At(9, s->trigDelay),
        At(10, s->spareSingle),
        At(11, s->gainRight),
        At(13, s->altTraceColor),
        At(14, s->refLeft),
        At(15, s->refRight),
        At(16, s->autorange),
        At(17, s->levelFormat),
        At(18, s->filterOn),
        At(20, s->hPosition),
        At(21, s->vPosLeft),
        At(22, s->vPosRight),
        At(23, s->cursorsOn),
        At(24, s->cursor1X),
        At(25, s->cursor2X),
        At(26, s->cursorFormat),
        At(27, s->zoomScaled),
        At(28, s->dcTrigger),
        At(29, s->peakPolarity),
        At(30, s->printBW),
        At(31, s->printGrid),
        At(32, s->filterLP2),
        At(33, s->filterLP4),
        At(34, s->filterLP6),
        At(35, s->filterHP2),
        At(36, s->filterBP2),
        At(37, s->filterAwt),
        At(38, s->xyMode),
        At(39, s->slopeTrigger),
        At(40, s->trigThreshold),
        At(41, s->trigTolerance),
        At(42, s->loadOhms),
        At(43, s->logInterval),
        At(44, s->logLeft),
        At(45, s->logRight),
        At(46, s->graphWidth),
        At(47, s->graphTop),
        At(48, s->graphBottom),
        At(49, s->logDuration),
        At(50, s->deviceId),
    };
    for (const Line& line : numeric)
        EXPECT_EQ(line.value, std::strtod(kNumbered[line.number - 1].c_str(), nullptr))
            << "line " << line.number;
    EXPECT_EQ(s->channelMode, "L");
    EXPECT_EQ(s->refSet, std::optional<int16_t>(1));
    EXPECT_EQ(s->hPosition, 500);  // line 19 held 300; the second line decides

    // The writer walks the same order: hPosition twice, and a leading zero before the point.
    std::vector<std::string> written = kNumbered;
    written[18] = "500";
    written[9] = "0.5";
    EXPECT_EQ(FormatSettings(*s), Join(written));
}

TEST(SettingsFile, ShortFileSetsOnlyItsLines) {
    const std::vector<std::string> eleven(kNumbered.begin(), kNumbered.begin() + 11);
    // CRLF, LF, and LF without an end on the last line all read the same.
    const std::string forms[] = {Join(eleven), Join(eleven, "\n"),
                                 Join(eleven, "\n").substr(0, Join(eleven, "\n").size() - 1)};
    for (const std::string& text : forms) {
        auto s = Defaults();
        ParseSettings(text, *s);
        EXPECT_EQ(s->zoom, 2.5f);
        EXPECT_EQ(s->channelMode, "L");
        EXPECT_EQ(s->gainRight, 256.0f);  // line 11, the last one present
        EXPECT_FALSE(s->refSet.has_value());
        EXPECT_EQ(s->refLeft, 1.0f);
        EXPECT_EQ(s->deviceId, 0);
        EXPECT_EQ(s->trigTolerance, 100);
    }
}

TEST(SettingsFile, DamagedLineLeavesOnlyItsField) {
    struct Case {
        int line;
        const char* text;
    };
    // The last row: a timebase or a gain of zero or below, which draws nothing sensible.
    const Case cases[] = {
        {1, "abc"},  {3, "40000"},  {9, "3000000000"}, {2, "1e39"}, {43, "1e400"},
        {6, ""},     {11, "12abc"}, {14, "inf"},       {15, "nan"}, {46, "1,5"},
        {12, "yes"}, {50, "0x10"},  {41, "--5"},       {47, "1e"},  {4, "."},
        {1, "0"},    {1, "-0"},     {2, "-32768"},     {11, "-1"},  {27, "0"},
    };
    const std::vector<std::string> defaults = Lines(FormatSettings(*Defaults()));
    auto intact = Defaults();
    ParseSettings(Join(kNumbered), *intact);
    const std::vector<std::string> good = Lines(FormatSettings(*intact));

    for (const Case& c : cases) {
        std::vector<std::string> lines = kNumbered;
        lines[c.line - 1] = c.text;
        auto s = Defaults();
        ParseSettings(Join(lines), *s);
        std::vector<std::string> expected = good;
        expected[c.line - 1] = defaults[c.line - 1];
        EXPECT_EQ(Lines(FormatSettings(*s)), expected) << "line " << c.line << ": " << c.text;
    }
}

TEST(SettingsFile, AcceptedForms) {
    struct Case {
        int line;
        const char* text;
        const char* written;
    };
    const Case cases[] = {
        {1, ".5", "0.5"},
        {1, "+2.5", "2.5"},
        {1, " 7\t", "7"},
        {14, "-.25e1", "-2.5"},
        {9, "2.5", "2"},
        {9, "3.5", "4"},
        {9, "1E3", "1000"},
        {3, "-32768", "-32768"},
        {40, "2147483647", "2147483647"},
        {5, "R", "\"R\""},
        {5, "  \"M\"  ", "\"M\""},
        {5, "\"L", "\"L\""},
        {5, "\"M\" x", "\"M\""},
        {12, "0", "0"},
        {12, "-3", "-3"},
        {43, "0.1", "0.1"},
        {42, "1.5E-05", "1.5E-05"},
        {27, "4.66", "4.66"},
    };
    const std::vector<std::string> base = Lines(FirstStartFile());
    for (const Case& c : cases) {
        std::vector<std::string> lines = base;
        lines[c.line - 1] = c.text;
        auto s = Defaults();
        ParseSettings(Join(lines), *s);
        EXPECT_EQ(Lines(FormatSettings(*s))[c.line - 1], c.written)
            << "line " << c.line << ": " << c.text;
    }
}

// A value that is not finite would write "inf" or "nan", a damaged line on reading: the writer
// puts the field's start-up default there instead, and the rest of the file is untouched.
TEST(SettingsFile, NonFiniteValuesWriteTheirDefaults) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto s = Defaults();
    ParseSettings(Join(kNumbered), *s);
    const std::vector<std::string> good = Lines(FormatSettings(*s));
    const std::vector<std::string> defaults = Lines(FormatSettings(*Defaults()));

    s->zoom = inf;
    s->gainLeft = nan;
    s->loadOhms = -inf;
    s->logInterval = std::numeric_limits<double>::quiet_NaN();
    s->graphTop = -std::numeric_limits<double>::infinity();
    std::vector<std::string> expected = good;
    for (int line : {1, 2, 42, 43, 47}) expected[line - 1] = defaults[line - 1];
    const std::string written = FormatSettings(*s);
    EXPECT_EQ(Lines(written), expected);
    EXPECT_EQ(expected[0], "5");
    EXPECT_EQ(expected[41], "8");

    auto reread = Defaults();
    ParseSettings(written, *reread);
    EXPECT_EQ(reread->zoom, 5.0f);
    EXPECT_EQ(reread->gainLeft, 1.0f);
    EXPECT_EQ(reread->loadOhms, 8.0f);
    EXPECT_EQ(FormatSettings(*reread), written);
}

TEST(SettingsFile, WriterKeepsOneLinePerValue) {
    auto s = Defaults();
    s->channelMode = "a\"b\r\nc";
    EXPECT_EQ(Lines(FormatSettings(*s))[4], "\"abc\"");
    EXPECT_EQ(Lines(FormatSettings(*s)).size(), 50u);
}

TEST(SettingsFile, FailedWriteLeavesTheOldFile) {
    TempFolder folder;

    // The folder is a regular file: nothing can be created.
    std::string blocker = folder.file("blocker");
    TempFolder::WriteAll(blocker, "keep");
    auto s = Defaults();
    s->settingsPath = blocker + "/tamrikinit";
    EXPECT_FALSE(WriteSettingsFile(*s));
    EXPECT_EQ(TempFolder::ReadAll(blocker), "keep");

    // The target is a folder: the rename fails after the temporary file was written.
    std::filesystem::create_directories(folder.path() / "taken" / "tamrikinit" / "inside");
    s->settingsPath = folder.file("taken/tamrikinit");
    EXPECT_FALSE(WriteSettingsFile(*s));
    EXPECT_EQ(TempFolder::Names(folder.path() / "taken"), std::vector<std::string>{"tamrikinit"});
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "taken" / "tamrikinit" / "inside"));

    // An old file is replaced by a good write, and kept whole when the next write fails midway
    // (a file size limit stands in for a full disk; it works for root too).
    std::filesystem::create_directories(folder.path() / "cfg");
    s->settingsPath = folder.file("cfg/tamrikinit");
    TempFolder::WriteAll(s->settingsPath, "old");
    ASSERT_TRUE(WriteSettingsFile(*s));
    const std::string previous = TempFolder::ReadAll(s->settingsPath);
    EXPECT_EQ(Lines(previous).size(), 50u);

    s->zoom = 250.0f;
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit tiny = saved;
    tiny.rlim_cur = 16;
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    bool written = WriteSettingsFile(*s);
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(written);
    EXPECT_EQ(TempFolder::ReadAll(s->settingsPath), previous);
    EXPECT_EQ(TempFolder::Names(folder.path() / "cfg"), std::vector<std::string>{"tamrikinit"});
}

TEST(SettingsFile, DefaultPathFollowsTheConfigFolder) {
    struct Env {
        const char* name;
        std::string saved;
        bool had;
    };
    Env env[] = {{"XDG_CONFIG_HOME", "", false}, {"HOME", "", false}};
    for (Env& e : env)
        if (const char* v = std::getenv(e.name)) e.saved = v, e.had = true;

    const passwd* entry = getpwuid(getuid());
    ASSERT_NE(entry, nullptr);
    const std::string account = entry->pw_dir;

    struct Case {
        const char* xdg;  // nullptr: unset
        const char* home;
        std::string expected;
    };
    const Case cases[] = {
        {"/x/cfg", "/h", "/x/cfg/qm7104/tamrikinit"},
        {"", "/h", "/h/.config/qm7104/tamrikinit"},
        {nullptr, "/h", "/h/.config/qm7104/tamrikinit"},
        {"relative", "/h", "/h/.config/qm7104/tamrikinit"},
        {nullptr, nullptr, account + "/.config/qm7104/tamrikinit"},
    };
    for (const Case& c : cases) {
        if (c.xdg)
            setenv("XDG_CONFIG_HOME", c.xdg, 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        if (c.home)
            setenv("HOME", c.home, 1);
        else
            unsetenv("HOME");
        EXPECT_EQ(DefaultSettingsPath(), c.expected) << (c.xdg ? c.xdg : "(unset)");
    }
    for (const Env& e : env)
        if (e.had)
            setenv(e.name, e.saved.c_str(), 1);
        else
            unsetenv(e.name);
}
