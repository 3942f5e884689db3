/*
 * Tests the reading and writing behind the logger's Save, Load and Export commands, driven through
 * a LoggerRig that holds the shared ScopeState, the view boxes, the graph picture and the messages
 * shown. The tests rely on a log layout of seven set-up lines (interval, left and right flags,
 * width, top, bottom, duration), a sample count, then for each sample the value of each chosen
 * channel and a quoted time stamp, and the level unit divisor last. A filled three-sample log is
 * saved and compared byte for byte with a stored fixture, then loaded back. Refused files are
 * checked against a snapshot of the state taken before the load, which must be left unchanged.
 */
#include "logger/LogFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "core/TextForms.h"
#include "logger/LogGraph.h"
#include "logger/LoggerRig.h"
#include "support/FakeFileDialog.h"
#include "support/TempFolder.h"

namespace {

// The log of tests/data/logger/three-samples.log: interval 1, both channels, duration 00:00:05.
void FillThreeSamples(ScopeState& s) {
    s.logInterval = 1;
    s.logLeft = 1;
    s.logRight = 1;
    s.graphWidth = 60;
    s.graphTop = 10;
    s.graphBottom = 0;
    // The duration is kept in fractions of a day: 5 / 86400 is five seconds.
    s.logDuration = 5.0 / 86400;
    s.sampleCount = 3;
    const double left[] = {-6.0206, 0.5, 1234.5678};
    const double right[] = {0, 1000, -0.125};
    // The third stamp repeats the second; the round-trip tests expect it back exactly as stored.
    const char* times[] = {"00:00:01", "00:00:02", "00:00:02"};
    for (int i = 0; i < 3; ++i) {
        // Index 0 is unused: samples are kept from index 1 up to sampleCount.
        s.logLeftValues[i + 1] = left[i];
        s.logRightValues[i + 1] = right[i];
        s.logTimes[i + 1] = times[i];
    }
    // The file's last line. LoadRestoresTheLogTheSetUpAndTheGraph sets it to 1 before loading, so
    // the 1000 it reads back can only come from the file.
    s.levelUnitDivisor = 1000;
}

std::string Fixture(const char* name) {
    // Returns the fixture's raw bytes, line ends included, so comparisons are byte for byte.
    return TempFolder::ReadAll(std::string(QM_TEST_DATA_DIR) + "/" + name);
}

long Lines(const std::string& bytes) {
    // Counts line feeds. With CR LF endings each line still holds exactly one, so this equals the
    // line count of a file whose last line ends in a newline.
    return std::count(bytes.begin(), bytes.end(), '\n');
}

TEST(LogFiles, SaveWritesTheLogByteForByte) {
    LoggerRig rig;
    FillThreeSamples(*rig.s);
    TempFolder dir;
    rig.logger.SaveChosen(dir.file("run.log"));
    const std::string written = TempFolder::ReadAll(dir.file("run.log"));
    EXPECT_EQ(written, Fixture("logger/three-samples.log"));
    // 7 set-up lines + 1 count + 3 samples × (left, right, stamp) + 1 divisor = 18.
    EXPECT_EQ(Lines(written), 18);
    EXPECT_EQ(rig.view.Text30, dir.file("run.log"));
    // Nothing but the log is left in the folder after a save.
    EXPECT_EQ(TempFolder::Names(dir.path()), std::vector<std::string>{"run.log"});
    EXPECT_TRUE(rig.messages.shown.empty());
}

TEST(LogFiles, EachCommandAsksForItsFileAndCancelChangesNothing) {
    LoggerRig rig;
    FillThreeSamples(*rig.s);
    TempFolder dir;
    FakeFileDialog dialog;
    rig.view.Text30 = "before";
    // Each Cancel queues one answer. Save, Load and Export take them in that order, so all three
    // dialogs are refused.
    dialog.Cancel();
    dialog.Cancel();
    dialog.Cancel();
    rig.logger.Save(dialog);
    rig.logger.Load(dialog);
    rig.logger.Export(dialog);
    EXPECT_TRUE(TempFolder::Names(dir.path()).empty());
    EXPECT_EQ(rig.view.Text30, "before");
    EXPECT_EQ(rig.s->sampleCount, 3);
    EXPECT_TRUE(rig.messages.shown.empty());

    const std::vector<std::string> logFilters = {"Scope Datafile (*.log)", "All files (*)"};
    ASSERT_EQ(dialog.shown.size(), 3u);
    EXPECT_TRUE(dialog.shown[0].save);
    EXPECT_EQ(dialog.shown[0].filters, logFilters);
    EXPECT_FALSE(dialog.shown[1].save);
    EXPECT_EQ(dialog.shown[1].filters, logFilters);
    EXPECT_TRUE(dialog.shown[2].save);
    EXPECT_EQ(dialog.shown[2].filters,
              (std::vector<std::string>{"Comma delimited textfile (*.csv)", "All files (*)"}));

    // Chosen files: the log and the export are written, and the log loads back.
    dialog.Choose(dir.file("a.log"));
    // The queued paths go to Save, Export and Load in turn, so the load reads back the log just
    // saved.
    dialog.Choose(dir.file("a.csv"));
    dialog.Choose(dir.file("a.log"));
    rig.logger.Save(dialog);
    rig.logger.Export(dialog);
    // Zeroed so that a count of 3 afterwards can only come from the load.
    rig.s->sampleCount = 0;
    rig.logger.Load(dialog);
    EXPECT_EQ(rig.s->sampleCount, 3);
    EXPECT_EQ(TempFolder::ReadAll(dir.file("a.log")), Fixture("logger/three-samples.log"));
    // The CSV holds one line per sample and no set-up lines.
    EXPECT_EQ(Lines(TempFolder::ReadAll(dir.file("a.csv"))), 3);
    EXPECT_TRUE(rig.messages.shown.empty());
}

TEST(LogFiles, OnlyTheChosenChannelsAreWritten) {
    LoggerRig rig;
    FillThreeSamples(*rig.s);
    rig.s->logLeft = 0;
    const std::string bytes = FormatLogFile(*rig.s);
    // The 9 fixed lines are the seven set-up lines, the count and the divisor. With the left
    // channel off, each sample adds only a right value and a stamp.
    EXPECT_EQ(Lines(bytes), 9 + 3 * 2);
    EXPECT_EQ(bytes.find("-6.0206"), std::string::npos);
    // Right values and stamps alternate with no left value between them.
    EXPECT_NE(bytes.find("\r\n0\r\n\"00:00:01\"\r\n1000\r\n\"00:00:02\"\r\n"), std::string::npos);

    // Loading it keeps the left values that memory held.
    LoggerRig other;
    // A value the file does not carry; the load must leave it in memory.
    other.s->logLeftValues[2] = 77;
    TempFolder dir;
    TempFolder::WriteAll(dir.file("right.log"), bytes);
    other.logger.LoadChosen(dir.file("right.log"));
    ASSERT_TRUE(other.messages.shown.empty());
    EXPECT_EQ(other.s->logLeftValues[2], 77);
    EXPECT_EQ(other.s->logRightValues[3], -0.125);
    // The file's left flag of 0 clears both the check box and logLeft.
    EXPECT_FALSE(other.view.Check1);
    EXPECT_EQ(other.s->logLeft, 0);
}

TEST(LogFiles, LoadRestoresTheLogTheSetUpAndTheGraph) {
    LoggerRig rig;
    TempFolder dir;
    TempFolder::WriteAll(dir.file("in.log"), Fixture("logger/three-samples.log"));
    // An older, longer log in memory first: none of it may show with the loaded one.
    rig.logger.Start();
    // 300 samples, so any leftover beyond sample 3 would show in the counts and graph below.
    for (int i = 1; i <= 300; ++i) rig.TickWith(i * 10.0, i * 20.0);
    rig.logger.Stop();
    rig.s->levelUnitDivisor = 1;
    rig.logger.LoadChosen(dir.file("in.log"));
    ASSERT_TRUE(rig.messages.shown.empty());

    ScopeState& s = *rig.s;
    EXPECT_EQ(s.sampleCount, 3);
    EXPECT_EQ(s.logLeftValues[1], -6.0206);
    EXPECT_EQ(s.logLeftValues[3], 1234.5678);
    EXPECT_EQ(s.logRightValues[2], 1000);
    EXPECT_EQ(s.logTimes[3], "00:00:02");
    EXPECT_EQ(s.levelUnitDivisor, 1000);
    EXPECT_DOUBLE_EQ(s.logDuration, 5.0 / 86400);
    EXPECT_EQ(s.logInterval, 1);
    EXPECT_EQ(s.logFileName, dir.file("in.log"));
    EXPECT_EQ(rig.view.Text35, "00:00:05");
    EXPECT_EQ(rig.view.Text31, "1");
    EXPECT_EQ(rig.view.Text34, "60");
    EXPECT_EQ(rig.view.Text32, "10");
    EXPECT_EQ(rig.view.Text33, "0");
    EXPECT_EQ(rig.view.Text37, "3");
    EXPECT_EQ(rig.view.Text38, "00:00:02");
    EXPECT_EQ(rig.view.Text30, dir.file("in.log"));
    // The loaded 1 s interval also resets the timer to a 1000 ms period.
    EXPECT_EQ(rig.time.period(), 1000);

    // Redrawn from graphStart 2 up to the last sample: one segment, joining samples 2 and 3.
    const auto left = rig.picture4.inColor(kLogLeftColor);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_DOUBLE_EQ(left[0].y1, LogValueToY(s, 0.5));
    EXPECT_DOUBLE_EQ(left[0].y2, LogValueToY(s, 1234.5678));
    EXPECT_EQ(rig.picture4.inColor(kLogRightColor).size(), 1u);

    // Saved again, the file is the same.
    rig.logger.SaveChosen(dir.file("again.log"));
    EXPECT_EQ(TempFolder::ReadAll(dir.file("again.log")), Fixture("logger/three-samples.log"));
}

TEST(LogFiles, LoadRepairsStoredSettings) {
    struct Case {
        const char* name;
        const char* header;  // lines 1 to 7
        double interval;
        int32_t width;
        double top, bottom, duration;
        const char* text31;
        const char* text35;
        bool refused = false;  // the interval, with a message
    } cases[] = {
        {"interval 0", "0\r\n1\r\n1\r\n60\r\n10\r\n0\r\n0.001\r\n", 60, 60, 10, 0, 0.001, "60",
         "00:01:26"},
        {"width 0", "1\r\n1\r\n1\r\n0\r\n10\r\n0\r\n0.001\r\n", 1, 60, 10, 0, 0.001, "1",
         "00:01:26"},
        {"duration 0", "1\r\n1\r\n1\r\n60\r\n10\r\n0\r\n0\r\n", 1, 60, 10, 0, 0, "1", "00:00:00"},
        {"duration below 0", "1\r\n1\r\n1\r\n60\r\n10\r\n0\r\n-0.5\r\n", 1, 60, 10, 0, 0, "1",
         "00:00:00"},
        {"top equals bottom", "1\r\n1\r\n1\r\n60\r\n4\r\n4\r\n0.001\r\n", 1, 60, 10, 0, 0.001, "1",
         "00:01:26"},
        // A float interval written with a double's digits shows as it was typed.
        {"interval of a float", "0.300000011920929\r\n1\r\n1\r\n60\r\n10\r\n0\r\n0.001\r\n",
         double(0.3f), 60, 10, 0, 0.001, "0.3", "00:01:26"},
        // Too short: the interval in force before the load (start-up's 60 s) stays.
        {"interval 0.1", "0.1\r\n1\r\n1\r\n60\r\n10\r\n0\r\n0.001\r\n", 60, 60, 10, 0, 0.001, "60",
         "00:01:26", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoggerRig rig;
        TempFolder dir;
        // Every case ends with a sample count of 0 and a divisor of 1000, so only the seven set-up
        // lines vary.
        TempFolder::WriteAll(dir.file("x.log"), std::string(c.header) + "0\r\n1000\r\n");
        rig.logger.LoadChosen(dir.file("x.log"));
        if (c.refused) {
            ASSERT_EQ(rig.messages.shown.size(), 1u);
            EXPECT_NE(rig.messages.shown[0].text.find("at least 0.2 seconds"), std::string::npos);
            // The count of 0 comes from the file: a refused interval does not stop the load.
            EXPECT_EQ(rig.s->sampleCount, 0);  // the log itself is loaded
            EXPECT_EQ(rig.view.Text30, dir.file("x.log"));
        } else {
            ASSERT_TRUE(rig.messages.shown.empty()) << rig.messages.shown[0].text;
        }
        EXPECT_EQ(rig.s->logInterval, c.interval);
        EXPECT_EQ(rig.s->graphWidth, c.width);
        EXPECT_EQ(rig.s->graphTop, c.top);
        EXPECT_EQ(rig.s->graphBottom, c.bottom);
        // Every expected scale is top 10 and bottom 0; the equal 4 and 4 is replaced by that pair
        // too.
        EXPECT_EQ(rig.s->graphRange, 10);
        // The duration is read back from its box, to the second.
        EXPECT_NEAR(rig.s->logDuration, c.duration, 0.6 / 86400);
        EXPECT_EQ(rig.view.Text31, c.text31);
        EXPECT_EQ(rig.view.Text35, c.text35);
    }
}

TEST(LogFiles, ReaderAcceptsOtherSpellings) {
    // No leading zeros, LF line ends, two items on a line, an unquoted stamp, blanks.
    const std::string bytes =
        "1.5\n1\n1\n60\n10\n0\n.001\n2\n-.25, .5\n\"00:00:01\"\n  3E2\n4\n00:00:02  \n1\n";
    // Items are taken one by one, not line by line. "-.25, .5" gives sample 1 both values, "  3E2"
    // reads as 300, and the last "1" is the divisor.
    const LogFileParse parse = ParseLogFile(bytes);
    ASSERT_EQ(parse.error, "");
    EXPECT_EQ(parse.contents.logInterval, 1.5);
    EXPECT_EQ(parse.contents.logDuration, 0.001);
    EXPECT_EQ(parse.contents.leftValues, (std::vector<double>{-0.25, 300}));
    EXPECT_EQ(parse.contents.rightValues, (std::vector<double>{0.5, 4}));
    EXPECT_EQ(parse.contents.times, (std::vector<std::string>{"00:00:01", "00:00:02"}));
    EXPECT_EQ(parse.contents.levelUnitDivisor, 1);
}

TEST(LogFiles, ABadFileSaysWhyAndChangesNothing) {
    const std::string header = "1\r\n1\r\n1\r\n60\r\n10\r\n0\r\n0.001\r\n";
    struct Case {
        const char* name;
        std::string bytes;  // empty name: no file at all
        const char* reason;
    } cases[] = {
        {"missing", "", "it cannot be opened (No such file or directory)"},
        {"folder", "", "it is a folder"},
        {"empty", "-", "it is empty"},
        {"blank lines only", " \r\n\r\n\t\n", "it is empty"},
        {"count above 20000", header + "20001\r\n", "its sample count 20001 is above 20000"},
        {"count below 0", header + "-1\r\n1\r\n", "its sample count -1 is below 0"},
        {"divisor 0", header + "1\r\n5\r\n6\r\n\"00:00:01\"\r\n0\r\n",
         "its level unit divisor is 0"},
        {"ends in the samples", header + "2\r\n5\r\n6\r\n\"00:00:01\"\r\n7\r\n",
         "the file ends early, at line 13"},
        {"no divisor", header + "1\r\n5\r\n6\r\n\"00:00:01\"\r\n",
         "the file ends early, at line 12"},
        {"text for the interval", "one second\r\n" + header.substr(3) + "0\r\n1\r\n",
         "line 1 holds text where a number belongs"},
        {"text for a value", header + "1\r\nloud\r\n6\r\n\"00:00:01\"\r\n1\r\n",
         "line 9 holds text where a number belongs"},
        {"quoted value", header + "1\r\n\"5\"\r\n6\r\n\"00:00:01\"\r\n1\r\n",
         "line 9 holds text where a number belongs"},
        {"huge count", header + "3000000000\r\n", "line 8 holds a number too large for its field"},
        {"quote in a stamp", header + "1\r\n5\r\n6\r\n00:\"00\r\n1\r\n",
         "line 11 holds a damaged time stamp"},
        {"infinite value", header + "1\r\n1e999\r\n6\r\n\"00:00:01\"\r\n1\r\n",
         "line 9 holds text where a number belongs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoggerRig rig;
        FillThreeSamples(*rig.s);
        rig.view.Text30 = "kept.log";
        // Applies the set-up so that logFileName takes "kept.log" from the name box before the
        // load.
        rig.logger.ApplyLoggerSetup();
        TempFolder dir;
        const std::string path = dir.file("bad.log");
        // "missing" writes nothing, "folder" makes a directory at the path, and "-" marks a file
        // created empty.
        if (std::string(c.name) == "folder")
            std::filesystem::create_directory(path);
        else if (c.bytes == "-")
            TempFolder::WriteAll(path, "");
        else if (!c.bytes.empty())
            TempFolder::WriteAll(path, c.bytes);
        // A full copy of the state before the load, compared field by field below.
        const auto before = std::make_unique<ScopeState>(*rig.s);
        const LoggerView viewBefore = rig.view;
        const int clears = rig.picture4.clears;

        // Chosen in the dialog: a refused file leaves the name box and the name alone too.
        rig.logger.LoadChosen(path);
        ASSERT_EQ(rig.messages.shown.size(), 1u);
        EXPECT_EQ(rig.messages.shown[0].text,
                  "Could not load the log file \"" + path + "\": " + c.reason + ".");
        EXPECT_EQ(rig.messages.shown[0].icon, MessageIcon::Warning);
        EXPECT_EQ(rig.view, viewBefore);
        EXPECT_EQ(rig.view.Text30, "kept.log");
        EXPECT_EQ(rig.s->logFileName, "kept.log");
        EXPECT_EQ(rig.picture4.clears, clears);
        EXPECT_EQ(rig.s->sampleCount, before->sampleCount);
        EXPECT_EQ(rig.s->logLeftValues, before->logLeftValues);
        EXPECT_EQ(rig.s->logRightValues, before->logRightValues);
        EXPECT_EQ(rig.s->logTimes, before->logTimes);
        EXPECT_EQ(rig.s->levelUnitDivisor, before->levelUnitDivisor);
        EXPECT_EQ(rig.s->logInterval, before->logInterval);
        EXPECT_EQ(rig.s->graphWidth, before->graphWidth);
        EXPECT_EQ(rig.s->logDuration, before->logDuration);
        // setupBusy is back to 0 after a refusal. While it stays set, Enter in a set-up box is
        // ignored.
        EXPECT_EQ(rig.s->setupBusy, 0);
    }
}

TEST(LogFiles, ExportWritesBothChannelsWithAPointAndLineFeeds) {
    // The screen uses a decimal comma, yet the expected export writes points.
    SetScreenDecimalSeparator(',');
    LoggerRig rig;
    FillThreeSamples(*rig.s);
    rig.s->logLeft = 0;
    // Both channel flags are off, yet the export still writes both columns.
    rig.s->logRight = 0;
    TempFolder dir;
    rig.view.Text30 = "kept.log";
    rig.logger.ExportChosen(dir.file("out.csv"));
    SetScreenDecimalSeparator('.');
    EXPECT_EQ(TempFolder::ReadAll(dir.file("out.csv")),
              "-6.0206, 0, 00:00:01\n0.5, 1000, 00:00:02\n1234.5678, -0.125, 00:00:02\n");
    // Export points logFileName at the CSV while the name box keeps showing the log.
    EXPECT_EQ(rig.s->logFileName, dir.file("out.csv"));
    EXPECT_EQ(rig.view.Text30, "kept.log");  // the box keeps its name
}

TEST(LogFiles, ExportWithNoSamplesEmptiesTheFile) {
    LoggerRig rig;
    TempFolder dir;
    // An existing two-line export that an empty log must truncate.
    TempFolder::WriteAll(dir.file("old.csv"), "1, 2, 00:00:01\n3, 4, 00:00:02\n");
    rig.s->sampleCount = 0;
    rig.logger.ExportChosen(dir.file("old.csv"));
    EXPECT_EQ(TempFolder::ReadAll(dir.file("old.csv")), "");
    EXPECT_TRUE(rig.messages.shown.empty());
}

// A path under a regular file cannot be created, also for root (permissions do not stop root).
TEST(LogFiles, AFailedSaveOrExportSaysSoAndLeavesTheFileAlone) {
    LoggerRig rig;
    FillThreeSamples(*rig.s);
    TempFolder dir;
    // A regular file where the save path needs a folder, so the file cannot be created.
    TempFolder::WriteAll(dir.file("notafolder"), "old contents");
    rig.logger.SaveChosen(dir.file("notafolder") + "/run.log");
    rig.logger.ExportChosen(dir.file("notafolder") + "/run.csv");
    ASSERT_EQ(rig.messages.shown.size(), 2u);
    EXPECT_EQ(rig.messages.shown[0].text,
              "Could not save the log to \"" + dir.file("notafolder") + "/run.log\": the folder " +
                  dir.file("notafolder") +
                  " is not a folder; a file of that name keeps its old contents.");
    EXPECT_NE(rig.messages.shown[1].text.find("Could not export the log to \"" +
                                              dir.file("notafolder") + "/run.csv\""),
              std::string::npos);
    // The blocking file keeps its bytes after both failures.
    EXPECT_EQ(TempFolder::ReadAll(dir.file("notafolder")), "old contents");
}

TEST(LogFiles, AFailedSaveKeepsTheOldFile) {
    // Folder permissions do not stop root, so the save would succeed and the check would not hold.
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into a read-only folder";
    LoggerRig rig;
    FillThreeSamples(*rig.s);
    TempFolder dir;
    TempFolder::WriteAll(dir.file("run.log"), "old log");
    ::chmod(dir.path().c_str(), 0555);
    rig.logger.SaveChosen(dir.file("run.log"));
    ::chmod(dir.path().c_str(), 0755);
    EXPECT_EQ(rig.messages.shown.size(), 1u);
    EXPECT_EQ(TempFolder::ReadAll(dir.file("run.log")), "old log");
}

}  // namespace
