// Display storage through the face's commands: snapshot memories, the display data file, the
// printout and the clipboard copy, with fakes for the dialog, printer and clipboard.
#include "storage/DisplayStorage.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "engine/Capture.h"
#include "panel/FrontPanel.h"
#include "storage/DisplayFile.h"
#include "storage/WavFile.h"
#include "support/FakeCaptureCommands.h"
#include "support/FakeClipboard.h"
#include "support/FakeFileDialog.h"
#include "support/FakeImageEncoder.h"
#include "support/FakeMessageBox.h"
#include "support/FakePrinter.h"
#include "support/FakeSoundFileReader.h"
#include "support/FakeSoundInput.h"
#include "support/FakeWindowHost.h"
#include "support/RecordingSurface.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Used only to build the sine waves for the frequency read-out checks.
constexpr double kPi = std::numbers::pi;

// Counts how often the logger panel is opened from the Save and Load buttons, so the right-button
// checks can see which one was asked for.
class FakeLoggerPanel : public LoggerPanelHost {
  public:
    void OpenFromSave() override { ++fromSave; }
    void OpenFromLoad() override { ++fromLoad; }
    int fromSave = 0;
    int fromLoad = 0;
};

// Paths of prepared display files under the data folder given at build time. The bad-file cases
// depend on these files and their exact contents.
std::string DataFile(const std::string& name) {
    return std::string(QM_TEST_DATA_DIR) + "/odf/" + name;
}

// Builds a full front panel and display storage over one shared scope state. Every outside service
// is a fake that records what it was asked to do and can be told what to answer.
class DisplayStorageTest : public ::testing::Test {
  protected:
    // The order here matters. The configuration folder must be set before Startup reads the
    // settings, storage and logger must be attached before Startup, and Forget runs last so that
    // whatever Startup drew is not counted.
    void SetUp() override {
        // Start-up reads the settings file: give it an empty configuration folder.
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) oldConfigHome = old;
        // Kept apart from the old value because an unset variable and an empty one differ.
        // TearDown either restores the value or unsets it again.
        hadConfigHome = std::getenv("XDG_CONFIG_HOME") != nullptr;
        // The third argument 1 overwrites any existing value, so the settings are always read from
        // the empty temporary folder.
        setenv("XDG_CONFIG_HOME", configHome.path().c_str(), 1);
        front.SetStorage(&storage);
        front.SetLoggerPanel(&logger);
        // A fixed date text, so the printout check can match the date line exactly.
        storage.SetDateTimeText([] { return "13/12/2026 03:00:00"; });
        front.Startup();
        Forget();
    }
    // Puts the environment back, so later fixtures and processes see the user's configuration
    // folder again.
    void TearDown() override {
        if (hadConfigHome)
            setenv("XDG_CONFIG_HOME", oldConfigHome.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }

    // Forgets what was drawn so far, so checks see the command under test only.
    void Forget() {
        picture1.segments.clear();
        picture1.ops.clear();
        // clears is reset together with the drawn segments, so Sweeps counts only the clears made
        // since the last Forget.
        picture1.clears = 0;
    }
    // Each sweep clears picture1 once, so the number of clears is read as the number of sweeps.
    int Sweeps() const { return picture1.clears; }

    // The trace segments of the last sweep: everything but the grey grid.
    std::vector<Segment> Traces() const {
        std::vector<Segment> out;
        // Grey segments are the grid. Everything else belongs to a trace.
        for (const Segment& seg : picture1.segments)
            if (seg.color != kGrey) out.push_back(seg);
        return out;
    }
    bool TracesAllIn(Color c) const {
        const std::vector<Segment> traces = Traces();
        // Returns false when nothing was drawn, so a command that skips the sweep cannot pass a
        // colour check by default.
        if (traces.empty()) return false;
        for (const Segment& seg : traces)
            if (seg.color != c) return false;
        return true;
    }

    // A fixed seed gives the same samples on every run. The values cover the whole int16 range,
    // which exercises both signs and the extremes.
    void FillSamples(int seed) {
        std::mt19937 rng(seed);
        std::uniform_int_distribution<int> value(-32768, 32767);
        for (int16_t& v : s.samples) v = static_cast<int16_t>(value(rng));
    }

    // Configuration and saved files live in separate folders, so Names(files.path()) lists only
    // what a save wrote.
    TempFolder configHome;
    TempFolder files;
    std::string oldConfigHome;
    bool hadConfigHome = false;

    // Members are built in declaration order, so owned must come before s, which refers to it.
    std::unique_ptr<ScopeState> owned = MakeScopeState();
    // Every object below takes this same state by reference. A change made through the panel shows
    // up in s.
    ScopeState& s = *owned;
    PanelView view;
    RecordingSurface picture1;
    RecordingSurface picture3;
    // The screen draws on both surfaces, but the checks read only picture1.
    Screen screen{picture1, picture3};
    FakeMessageBox messages;
    FakeWindowHost window;
    FakeCaptureCommands capture;
    FakeFileDialog dialog;
    FakePrinter printer;
    FakeClipboard clipboard;
    FakeLoggerPanel logger;
    FakeImageEncoder images;
    FakeSoundFileReader sounds;
    // Declared after the state, view, screen and fakes it refers to, so all of them exist when it
    // is built.
    DisplayStorage storage{s, view, screen, dialog, messages, printer, clipboard, images, sounds};
    // The panel routes clicks and mouse presses to the storage attached in SetUp.
    FrontPanel front{s, view, screen, messages, window, capture};
};

// ---------------------------------------------------------------------------------------------
// Snapshot memories

TEST_F(DisplayStorageTest, NeverStoredMemoryRecallsZerosInYellowAndKeepsThePicture) {
    s.samples.fill(1000);
    // Index 0 gets a value of its own so the recall can be shown to leave it alone.
    s.samples[0] = 123;
    // Cleared so that the check on the timebase text proves the recall wrote it again.
    view.Label8.text.clear();
    front.Click("Label16");  // R1

    EXPECT_EQ(s.samples[0], 123);  // index 0 keeps the last capture
    // Indices 1 to 16384 are bufferBytes' worth of values. A memory that was never stored gives
    // zeros there, and 16385 onward keeps the 1000s.
    for (int i = 1; i <= 16384; ++i) ASSERT_EQ(s.samples[i], 0) << i;
    EXPECT_EQ(s.samples[16385], 1000);
    EXPECT_EQ(s.samples[32800], 1000);

    EXPECT_EQ(Sweeps(), 1);
    ASSERT_TRUE(TracesAllIn(kYellow));
    for (const Segment& seg : Traces()) {  // a flat trace on the zero line of the right channel
        // 2578 is the y of the right channel's zero line on picture1. Every trace segment lying on
        // it means a flat, all-zero trace.
        ASSERT_NEAR(seg.y1, 2578.0, 0.01);
        ASSERT_NEAR(seg.y2, 2578.0, 0.01);
    }
    // The recalled picture ends as the kept background and the redraw source is 0.
    EXPECT_EQ(picture1.ops.back(), SurfaceOp::BackgroundFromSelf);
    EXPECT_EQ(s.redrawSource, 0);
    EXPECT_EQ(view.Label8.text, "3.66 ms/div");

    // The next sweep draws in the normal colours again.
    Forget();
    // Grid triggers a new sweep, which must draw in green again, not in the recall's yellow.
    front.Click("Label55");  // Grid
    EXPECT_TRUE(TracesAllIn(kGreen));
}

TEST_F(DisplayStorageTest, StoreAtTheShortBufferThenRecallAtTheLongOne) {
    // i % 30000 + 1 is never 0 or -7, so zeros in the recall mark the part that was never stored
    // and -7 marks untouched data.
    for (int i = 0; i < kSampleArraySize; ++i) s.samples[i] = static_cast<int16_t>(i % 30000 + 1);
    front.Click("Label15");  // S1 at bufferBytes 16384
    s.samples.fill(-7);
    front.Click("Label11");  // zoom 5 -> 2.5
    front.Click("Label11");  // 2.5 -> 1: bufferBytes 32768
    // Two zoom steps must have doubled the buffer to 32768 before the recall, or the checks below
    // would mean nothing.
    ASSERT_EQ(s.bufferBytes, 32768);
    front.Click("Label16");  // R1

    EXPECT_EQ(s.samples[0], -7);
    // The memory holds the 16384 values stored at the short buffer. Recalling at 32768 fills 16385
    // to 32768 with zeros, and anything past 32768 keeps the -7.
    for (int i = 1; i <= 16384; ++i) ASSERT_EQ(s.samples[i], i % 30000 + 1) << i;
    for (int i = 16385; i <= 32768; ++i) ASSERT_EQ(s.samples[i], 0) << i;  // never stored
    for (int i = 32769; i <= 32800; ++i) ASSERT_EQ(s.samples[i], -7) << i;
}

// The memories hold 100, 200, 300 and 400. Storing 111 into the first replaces its 400 only.
TEST_F(DisplayStorageTest, FourSeparateMemoriesAndASecondStoreOverwrites) {
    const char* store[] = {"Label15", "Label20", "Label21", "Label22"};
    const char* recall[] = {"Label16", "Label17", "Label18", "Label19"};
    for (int n = 0; n < 4; ++n) {
        s.samples.fill(static_cast<int16_t>(100 * (n + 1)));
        front.Click(store[n]);
    }
    s.samples.fill(111);
    front.Click(store[0]);
    s.samples.fill(0);
    // Recalled out of order, so one memory leaking into another, or a recall depending on the last
    // store, would show.
    for (int n : {3, 1, 0, 2}) {
        front.Click(recall[n]);
        const int expected = n == 0 ? 111 : 100 * (n + 1);
        EXPECT_EQ(s.samples[1], expected) << recall[n];
        EXPECT_EQ(s.samples[16384], expected) << recall[n];
        // Index 0 stays at the 0 from the fill, because a recall does not touch it.
        EXPECT_EQ(s.samples[0], 0) << recall[n];
    }
    EXPECT_TRUE(messages.shown.empty());
}

// ---------------------------------------------------------------------------------------------
// Display data file

TEST_F(DisplayStorageTest, SaveThenLoadRestoresTheBufferExactlyAndDrawsItYellow) {
    // The extremes at the first two indices check that the file keeps the full int16 range.
    FillSamples(7104);
    s.samples[0] = -32768;
    s.samples[1] = 32767;
    // A full copy of the array to compare against after the load.
    const auto saved = s.samples;
    const std::string path = files.file("trace.odf");
    dialog.Choose(path);
    front.MouseDown("Label47", 1);  // Save
    ASSERT_TRUE(messages.shown.empty()) << messages.shown[0].text;
    // Saving must not redraw.
    EXPECT_EQ(Sweeps(), 0);

    s.samples.fill(5);
    // Filling with 5 and changing bufferBytes means the load has to set bufferBytes from the
    // file's count of 16384 and leave everything past it untouched.
    s.bufferBytes = 32768;
    dialog.Choose(path);
    front.MouseDown("Label46", 1);  // Load
    ASSERT_TRUE(messages.shown.empty()) << messages.shown[0].text;
    EXPECT_EQ(s.bufferBytes, 16384);
    // Unlike a recall, a loaded file also restores index 0.
    for (int i = 0; i < 16384; ++i) ASSERT_EQ(s.samples[i], saved[i]) << i;
    for (int i = 16384; i < kSampleArraySize; ++i) ASSERT_EQ(s.samples[i], 5) << i;
    EXPECT_EQ(Sweeps(), 1);
    EXPECT_TRUE(TracesAllIn(kYellow));
    EXPECT_EQ(picture1.ops.back(), SurfaceOp::BackgroundFromSelf);
    EXPECT_EQ(s.redrawSource, 0);

    // One save dialog and one load dialog were shown, each with its own list of filters.
    ASSERT_EQ(dialog.shown.size(), 2u);
    EXPECT_TRUE(dialog.shown[0].save);
    EXPECT_FALSE(dialog.shown[1].save);
    EXPECT_EQ(dialog.shown[0].filters,
              (std::vector<std::string>{"Oscilloscope Data Files (*.odf)", "WAV audio (*.wav)",
                                        "PNG image (*.png)"}));
    EXPECT_EQ(dialog.shown[1].filters,
              (std::vector<std::string>{"Oscilloscope Data Files (*.odf)",
                                        "Sound files (*.wav *.flac *.ogg *.aiff)"}));
}

TEST_F(DisplayStorageTest, SavedLinesAndTheNameAsTyped) {
    s.samples[0] = -5;
    s.samples[1] = 0;
    s.samples[2] = 5;
    dialog.Choose(files.file("plain"));
    front.MouseDown("Label47", 1);
    // Filter 0 (the display file) keeps the name as typed and adds no extension.
    EXPECT_EQ(TempFolder::Names(files.path()), std::vector<std::string>{"plain"});
    // Readable like any new file of the user's, not private to the program.
    const mode_t mask = umask(022);
    umask(mask);
    struct stat st {};
    ASSERT_EQ(stat(files.file("plain").c_str(), &st), 0);
    // Any mode bit the process mask does not clear must be set, the same as for a file made with
    // 0666.
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
    const std::string bytes = TempFolder::ReadAll(files.file("plain"));
    EXPECT_EQ(bytes.substr(0, 17), "16384\r\n-5\r\n0\r\n5\r\n");
    EXPECT_EQ(bytes, FormatDisplayFile(s.samples.data(), 16384));
    // Every LF must follow a CR. The count line plus 16384 values makes 16385 lines.
    std::size_t lines = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\n') continue;
        ASSERT_EQ(bytes[i - 1], '\r') << "at byte " << i;
        ++lines;
    }
    EXPECT_EQ(lines, 16385u);
    EXPECT_EQ(bytes.back(), '\n');
}

TEST_F(DisplayStorageTest, ALongFileAtAShortTimebaseSetsTheNextCaptureLength) {
    std::vector<int16_t> values(32768);
    // The values run from -16384 up to 16383, so the last one shows the whole long file was read.
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<int16_t>(i - 16384);
    const std::string path = files.file("long.odf");
    TempFolder::WriteAll(path, FormatDisplayFile(values.data(), 32768));
    // The zoom is 5 before the load and must still be 5 after it, with its text box showing 5.
    ASSERT_EQ(s.zoom, 5.0f);
    dialog.Choose(path);
    front.MouseDown("Label46", 1);
    // bufferBytes takes the file's count of 32768 values even at this timebase.
    EXPECT_EQ(s.bufferBytes, 32768);
    EXPECT_EQ(s.zoom, 5.0f);
    EXPECT_EQ(view.Text19.text, "5");
    EXPECT_EQ(s.samples[32767], 16383);

    FakeSoundInput input;
    // A real capture loop started on the same state must ask the input for 32768 bytes, the length
    // the load left behind.
    CaptureLoop loop(s, view, screen, messages, input);
    loop.Start();
    ASSERT_FALSE(input.queuedBytes.empty());
    EXPECT_EQ(input.queuedBytes.back(), 32768);
    loop.Stop();
}

TEST_F(DisplayStorageTest, EveryBadFileIsNamedWithItsReasonAndChangesNothing) {
    const struct {
        std::string path;
        std::string reason;
    } cases[] = {
        {files.file("missing.odf"), "it cannot be opened (No such file or directory)"},
        {files.path().string(), "it is a folder"},
        {DataFile("empty.odf"), "the file is empty"},
        {DataFile("binary.odf"), "which is not a count of values"},
        {DataFile("count-not-a-number.odf"), "line 1 holds \"16384x\", which is not a count"},
        {DataFile("count-too-large.odf"), "count of 32801 values is outside 240 to 32800"},
        {DataFile("count-too-small.odf"), "count of 239 values is outside 240 to 32800"},
        {DataFile("count-zero.odf"), "count of 0 values is outside"},
        {DataFile("count-negative.odf"), "count of -16384 values is outside"},
        {DataFile("item-not-a-number.odf"),
         "line 3 holds \"12a\", which is not a whole number from -32768 to 32767"},
        {DataFile("item-too-large.odf"), "line 3 holds \"32768\""},
        {DataFile("item-too-small.odf"), "line 2 holds \"-32769\""},
        {DataFile("item-fraction.odf"), "line 2 holds \"1.5\""},
        {DataFile("item-plus-sign.odf"), "line 2 holds \"+5\""},
        {DataFile("ends-early.odf"), "the file ends after 3 of its 240 values"},
    };
    // Each case starts from the same samples, bufferBytes 16384, no messages and no drawing, so
    // nothing from an earlier case can satisfy the checks.
    for (const auto& c : cases) {
        FillSamples(1);
        s.bufferBytes = 16384;
        const auto before = s.samples;
        messages.shown.clear();
        Forget();
        dialog.Choose(c.path);
        front.MouseDown("Label46", 1);
        ASSERT_EQ(messages.shown.size(), 1u) << c.path;
        const std::string& text = messages.shown[0].text;
        // The single warning must name both the path and the reason.
        EXPECT_NE(text.find(c.path), std::string::npos) << text;
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
        EXPECT_EQ(messages.shown[0].icon, MessageIcon::Warning);
        EXPECT_EQ(s.bufferBytes, 16384) << c.path;
        EXPECT_TRUE(s.samples == before) << c.path;
        // A refused file must not reach the screen at all.
        EXPECT_TRUE(picture1.ops.empty()) << c.path << ": the screen was touched";
    }

    // The smallest count the sweep takes loads.
    messages.shown.clear();
    dialog.Choose(DataFile("smallest.odf"));
    front.MouseDown("Label46", 1);
    EXPECT_TRUE(messages.shown.empty());
    // The smallest count, 240, loads and sets bufferBytes to 240.
    EXPECT_EQ(s.bufferBytes, 240);
    EXPECT_EQ(s.samples[0], -100);
    EXPECT_TRUE(TracesAllIn(kYellow));
}

TEST_F(DisplayStorageTest, ASaveThatFailsSaysSoAndLeavesTheOldFileIntact) {
    const std::string path = files.file("trace.odf");
    // The old file is short. A save of 16384 values is far past the 4096-byte limit, so the write
    // fails partway through.
    TempFolder::WriteAll(path, "240\r\nold\r\n");
    // A file size limit stands in for a full disk: writes past it fail.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = 4096;
    // By default SIGXFSZ ends the process. Ignoring it makes the oversized write return an error
    // instead.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    dialog.Choose(path);
    front.MouseDown("Label47", 1);
    // Limit and handler are restored before any assertion, so a failing check cannot leave them in
    // place for later fixtures.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find("Cannot save " + path), std::string::npos);
    EXPECT_NE(messages.shown[0].text.find("unchanged"), std::string::npos);
    EXPECT_EQ(TempFolder::ReadAll(path), "240\r\nold\r\n");
    // Only the old file remains in the folder. The failed save left no other file beside it.
    EXPECT_EQ(TempFolder::Names(files.path()), std::vector<std::string>{"trace.odf"});
}

TEST_F(DisplayStorageTest, CancelChangesNothingAndShowsNothing) {
    FillSamples(3);
    const auto before = s.samples;
    // Cancel is queued for both dialogs. Each dialog is still shown, but nothing is saved, loaded
    // or drawn.
    dialog.Cancel();
    front.MouseDown("Label47", 1);
    dialog.Cancel();
    front.MouseDown("Label46", 1);
    EXPECT_EQ(dialog.shown.size(), 2u);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(TempFolder::Names(files.path()).empty());
    EXPECT_TRUE(s.samples == before);
    EXPECT_EQ(s.bufferBytes, 16384);
    EXPECT_TRUE(picture1.ops.empty());
}

TEST_F(DisplayStorageTest, RightButtonOnSaveOrLoadOpensTheLoggerWithoutADialog) {
    front.MouseDown("Label47", 2);
    EXPECT_EQ(logger.fromSave, 1);
    front.MouseDown("Label46", 2);
    EXPECT_EQ(logger.fromLoad, 1);
    // Button 4 on either control opens neither the logger nor a dialog, so the total stays at the
    // two from the right-button presses.
    front.MouseDown("Label46", 4);
    front.MouseDown("Label47", 4);
    EXPECT_EQ(logger.fromSave + logger.fromLoad, 2);
    EXPECT_TRUE(dialog.shown.empty());
}

TEST_F(DisplayStorageTest, TheSaveFilterDecidesTheFormatAndAddsItsExtension) {
    FillSamples(5);
    // The yellow pixel sits at (2,2), just inside the two-pixel border, so it should become the
    // PNG's first pixel.
    picture1.image = Image(449, 337, 1.0, ArgbOf(kBlack));
    picture1.image.at(2, 2) = ArgbOf(kYellow);
    // Three names are queued with filter indices 1, 2 and 0 and used in order by the three saves
    // below.
    dialog.Choose(files.file("trace"), 1);     // WAV
    dialog.Choose(files.file("shot.PNG"), 2);  // PNG, its extension in capitals
    dialog.Choose(files.file("data.wav"), 0);  // a display file, whatever its name says
    for (int i = 0; i < 3; ++i) front.MouseDown("Label47", 1);
    ASSERT_TRUE(messages.shown.empty()) << messages.shown[0].text;
    EXPECT_EQ(TempFolder::Names(files.path()).size(), 3u);

    const std::string wav = TempFolder::ReadAll(files.file("trace.wav"));
    // WAV data is bufferBytes / 2 values: 8192 values of 2 bytes each, making 16384 data bytes
    // after a 44-byte header.
    EXPECT_EQ(wav, FormatWav(s.samples.data(), 8192));  // bufferBytes / 2 values
    EXPECT_EQ(wav.size(), 44u + 16384u);
    // The encoder fake writes its image size. 445x333 is 449x337 less a two-pixel border on every
    // side.
    EXPECT_EQ(TempFolder::ReadAll(files.file("shot.PNG")), "PNG 445x333");
    ASSERT_EQ(images.encoded.size(), 1u);
    EXPECT_EQ(images.encoded[0].pixels, ScreenDrawingArea(picture1).pixels);
    EXPECT_EQ(images.encoded[0].colorAt(0, 0), kYellow);
    EXPECT_EQ(TempFolder::ReadAll(files.file("data.wav")),
              FormatDisplayFile(s.samples.data(), 16384));

    // When the encoder fails, the message names the name with its added extension, and no file is
    // left behind.
    images.fail = true;
    dialog.Choose(files.file("broken"), 2);
    front.MouseDown("Label47", 1);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find(files.file("broken.png")), std::string::npos);
    EXPECT_FALSE(fs::exists(files.file("broken.png")));
}

TEST_F(DisplayStorageTest, ASoundFileFillsTheStartOfTheBufferInYellow) {
    // 5000 frames: more than the 4096 that bufferBytes 16384 takes.
    std::vector<int16_t> sound(10000);
    // The values i*3 - 15000 run from -15000 to 14997, which fits int16. Each index holds a
    // different value, so any shift would show.
    for (std::size_t i = 0; i < sound.size(); ++i) sound[i] = static_cast<int16_t>(i * 3 - 15000);
    sounds.Add(files.file("tone.wav"), sound);
    s.samples.fill(9);
    dialog.Choose(files.file("tone.wav"), 1);
    front.MouseDown("Label46", 1);
    ASSERT_TRUE(messages.shown.empty()) << messages.shown[0].text;
    // Only the first 8192 values, 4096 frames at bufferBytes 16384, are taken. Index 8192 keeps
    // the 9.
    for (int i = 0; i < 8192; ++i) ASSERT_EQ(s.samples[i], sound[i]) << i;
    EXPECT_EQ(s.samples[8192], 9);
    EXPECT_EQ(s.bufferBytes, 16384);
    EXPECT_TRUE(TracesAllIn(kYellow));
    EXPECT_EQ(picture1.ops.back(), SurfaceOp::BackgroundFromSelf);
    EXPECT_EQ(s.redrawSource, 0);

    // What is no sound changes nothing.
    sounds.AddRefused(files.file("notes.wav"), "it is not a sound file");
    sounds.AddRefused(files.file("empty.wav"), "the file is empty");
    sounds.Add(files.file("silent.wav"), {});
    const auto before = s.samples;
    // missing.flac is never added to the reader fake. Like the refused, empty and silent files, it
    // must produce the same "Cannot load" message and change nothing.
    for (const char* name : {"notes.wav", "empty.wav", "silent.wav", "missing.flac"}) {
        Forget();
        messages.shown.clear();
        dialog.Choose(files.file(name), 1);
        front.MouseDown("Label46", 1);
        ASSERT_EQ(messages.shown.size(), 1u) << name;
        EXPECT_NE(messages.shown[0].text.find("Cannot load " + files.file(name) + ":\n"),
                  std::string::npos)
            << messages.shown[0].text;
        EXPECT_NE(messages.shown[0].text.find("Nothing was changed."), std::string::npos);
        EXPECT_TRUE(s.samples == before) << name;
        EXPECT_TRUE(picture1.ops.empty()) << name;
    }
}

// ---------------------------------------------------------------------------------------------
// Printout

// A screen picture of black with a green, a white and a grey pixel.
Image TestScreen() {
    Image image(449, 337, 1.0, ArgbOf(kBlack));
    image.at(10, 10) = ArgbOf(kGreen);
    image.at(20, 20) = ArgbOf(kWhite);
    image.at(30, 30) = ArgbOf(kGrey);
    return image;
}

TEST_F(DisplayStorageTest, ColourPrintoutIsTheComplementedScreenWithItsFiveLines) {
    FillSamples(11);  // a signal the sweep draws
    picture1.image = TestScreen();
    std::vector<Segment> printed;
    // Copies the segments at the moment the printer asks, which is what was drawn for the page
    // rather than the redraw after it.
    printer.duringPrint = [&] { printed = picture1.segments; };
    front.Click("Label49");  // Plot

    // One window, one picture, five text lines and an end, in that order.
    EXPECT_EQ(printer.calls, (std::vector<std::string>{"window", "image", "text", "text", "text",
                                                       "text", "text", "end"}));
    // About 15498.07 by 15301.62, centred at 4490 and 2527.5, which are half of the picture's 8980
    // by 5055 placed below.
    const double w = 11520.0 * 8980 / 6675;
    const double h = 15120.0 * 5055 / 4995;
    EXPECT_NEAR(printer.window.left, 4490 - w / 2, 0.01);
    EXPECT_NEAR(printer.window.right, 4490 + w / 2, 0.01);
    EXPECT_NEAR(printer.window.top, 2527.5 - h / 2, 0.01);
    EXPECT_NEAR(printer.window.bottom, 2527.5 + h / 2, 0.01);

    ASSERT_EQ(printer.pictures.size(), 1u);
    const FakePrinter::Picture& p = printer.pictures[0];
    EXPECT_EQ(p.x, 400);
    EXPECT_EQ(p.y, -800);
    EXPECT_EQ(p.width, 8980);
    EXPECT_EQ(p.height, 5055);
    // Each colour is printed inverted: the black background prints white, green prints magenta and
    // white prints black.
    EXPECT_EQ(p.image.colorAt(0, 0), kWhite);
    EXPECT_EQ(p.image.colorAt(10, 10), Color{0xFF00FF});  // magenta
    EXPECT_EQ(p.image.colorAt(20, 20), kBlack);
    EXPECT_EQ(p.image.colorAt(30, 30), Color{0xAAAAAA});

    ASSERT_EQ(printer.texts.size(), 5u);
    const FakePrinter::Text expected[] = {
        {3725, 4100, "3.66 ms/div"},
        // The read-outs of the page's sweep, which the sweep after it repeats.
        {3725, 4300, "Left = " + view.Text9.text + "dBr"},
        {3725, 4500, "Right = " + view.Text12.text + "dBr"},
        {3200, -800, "Oscilloscope Plot from PC soundcard"},
        {4025, -1000, "13/12/2026 03:00:00"},
    };
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(printer.texts[i].x, expected[i].x);
        EXPECT_EQ(printer.texts[i].y, expected[i].y);
        EXPECT_EQ(printer.texts[i].text, expected[i].text);
    }

    // Guards against the expected read-out lines collapsing to "Left = dBr" with an empty
    // read-out.
    EXPECT_FALSE(view.Text9.text.empty());
    // Redrawn for the page in colour, and redrawn after.
    ASSERT_FALSE(printed.empty());
    // In a colour printout no trace is drawn white.
    for (const Segment& seg : printed) ASSERT_NE(seg.color, kWhite);
    // Two sweeps: one for the page and one after it to restore the screen.
    EXPECT_EQ(Sweeps(), 2);
    // The colour mode is back to 0 after printing, and the page went to the printer, not to a
    // file.
    EXPECT_EQ(s.monoTraces, 0);
    EXPECT_TRUE(printer.outputFiles.empty());
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(DisplayStorageTest, BlackAndWhitePrintoutDrawsTheTracesWhiteForThePageOnly) {
    // W/N switches to black and white. Forget then drops its drawing, so only the Plot is seen
    // below.
    front.Click("Label50");  // W/N: Plot BW
    ASSERT_EQ(s.printBW, 1);
    FillSamples(12);
    std::vector<Segment> printed;
    printer.duringPrint = [&] { printed = picture1.segments; };
    Forget();
    front.Click("Label49");
    bool anyTrace = false;
    for (const Segment& seg : printed) {
        if (seg.color == kGrey) continue;
        anyTrace = true;
        ASSERT_EQ(seg.color, kWhite);
    }
    // At least one trace must have been drawn, so the all-white check cannot pass with nothing
    // drawn.
    EXPECT_TRUE(anyTrace);
    EXPECT_EQ(s.monoTraces, 0);
    EXPECT_TRUE(TracesAllIn(kGreen));  // the redraw after the page
}

TEST_F(DisplayStorageTest, WithoutAPrinterPlotOffersAPdfAndCancelDoesNothing) {
    printer.installed = false;
    dialog.Cancel();
    front.Click("Label49");
    ASSERT_EQ(dialog.shown.size(), 1u);
    EXPECT_TRUE(dialog.shown[0].save);
    // Without a printer the only way out is a save dialog offering PDF alone. Cancelling it prints
    // nothing and draws nothing.
    EXPECT_EQ(dialog.shown[0].filters, std::vector<std::string>{"PDF files (*.pdf)"});
    EXPECT_TRUE(printer.calls.empty());
    EXPECT_TRUE(picture1.ops.empty());
    EXPECT_TRUE(messages.shown.empty());

    dialog.Choose(files.file("plot"));
    dialog.Choose(files.file("plot.PDF"));
    front.Click("Label49");
    front.Click("Label49");
    // The recorded output names are each page's PDF followed by an empty name. "plot" gets .pdf
    // added, while "plot.PDF" keeps its capitals and gets nothing added.
    EXPECT_EQ(printer.outputFiles,
              (std::vector<std::string>{files.file("plot.pdf"), "", files.file("plot.PDF"), ""}));
    // Neither PDF existed before, so nobody was asked about replacing one.
    EXPECT_TRUE(messages.asked.empty());
    EXPECT_EQ(printer.documentsEnded, 2);
    EXPECT_TRUE(messages.shown.empty());

    // If the printer cannot end the document, the message names the PDF and the colour mode is
    // still reset.
    printer.endSucceeds = false;
    dialog.Choose(files.file("full.pdf"));
    front.Click("Label49");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find(files.file("full.pdf")), std::string::npos);
    EXPECT_EQ(s.monoTraces, 0);
}

TEST_F(DisplayStorageTest, PlotLooksForAPrinterAtEachPlot) {
    // No printer at the first Plot: the PDF is offered (and cancelled here).
    printer.installed = false;
    dialog.Cancel();
    front.Click("Label49");
    EXPECT_EQ(dialog.shown.size(), 1u);
    EXPECT_EQ(printer.documentsEnded, 0);

    // A printer added since takes the next page, with no dialog and nothing to say.
    printer.installed = true;
    front.Click("Label49");
    EXPECT_EQ(dialog.shown.size(), 1u);
    EXPECT_EQ(printer.documentsEnded, 1);
    // Two lookups for two Plots. A printer found on the second one prints directly, with no output
    // file.
    EXPECT_EQ(printer.printerLookups, 2);
    EXPECT_TRUE(messages.shown.empty()) << messages.shown[0].text;
    EXPECT_EQ(printer.outputFile, "");

    // A printer that does not take the page says so.
    printer.endSucceeds = false;
    front.Click("Label49");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "The printer did not take the page.");
}

// The dialog asks about the name as typed; a save that adds an extension asks about the name it
// writes, and writes nothing when the user keeps the old file.
TEST_F(DisplayStorageTest, ASaveAsksBeforeReplacingTheNameItWrites) {
    FillSamples(7);
    printer.installed = false;
    picture1.image = Image(449, 337, 1.0, ArgbOf(kBlack));
    const struct {
        const char* typed;
        int filter;
        const char* written;
        const char* command;
    } cases[] = {
        {"a", 1, "a.wav", "Label47"},
        {"shot", 2, "shot.png", "Label47"},
        {"plot", 0, "plot.pdf", "Label49"},
    };
    // Each case puts "old" at the written name, first refuses the replacement, then accepts it.
    for (const auto& c : cases) {
        const std::string written = files.file(c.written);
        const bool plot = std::string(c.command) == "Label49";
        const auto run = [&] { plot ? front.Click(c.command) : front.MouseDown(c.command, 1); };
        TempFolder::WriteAll(written, "old");
        messages.asked.clear();
        printer.documentsEnded = 0;

        messages.answers.push_back(false);
        dialog.Choose(files.file(c.typed), c.filter);
        run();
        // The question is asked once, about the name with its extension. Refusing keeps "old" and
        // starts no page.
        ASSERT_EQ(messages.asked.size(), 1u) << c.written;
        EXPECT_EQ(messages.asked[0].text, written + " already exists.\nDo you want to replace it?");
        EXPECT_EQ(TempFolder::ReadAll(written), "old") << c.written;
        EXPECT_EQ(printer.documentsEnded, 0);

        messages.answers.push_back(true);
        dialog.Choose(files.file(c.typed), c.filter);
        run();
        EXPECT_EQ(messages.asked.size(), 2u) << c.written;
        if (plot)
            EXPECT_EQ(printer.outputFiles.end()[-2], written);
        else
            EXPECT_NE(TempFolder::ReadAll(written), "old") << c.written;
    }
    // A name typed in full was asked about by the dialog: no second question.
    messages.asked.clear();
    // The name was typed with its extension, so storage adds nothing and asks nothing.
    dialog.Choose(files.file("a.wav"), 1);
    front.MouseDown("Label47", 1);
    EXPECT_TRUE(messages.asked.empty());
    EXPECT_TRUE(messages.shown.empty()) << messages.shown[0].text;
}

TEST_F(DisplayStorageTest, ASaveWritesThroughALinkAndNeverMakesAFolder) {
    FillSamples(8);
    const std::string target = files.file("real.odf");
    TempFolder::WriteAll(target, "old");
    // The link is relative and points at real.odf in the same folder.
    fs::create_symlink("real.odf", files.file("link.odf"));
    dialog.Choose(files.file("link.odf"));
    front.MouseDown("Label47", 1);
    ASSERT_TRUE(messages.shown.empty()) << messages.shown[0].text;
    // The save writes to the target, and the link stays a link instead of being replaced by a
    // plain file.
    EXPECT_TRUE(fs::is_symlink(files.file("link.odf")));
    EXPECT_EQ(TempFolder::ReadAll(target), FormatDisplayFile(s.samples.data(), 16384));

    const std::string lost = files.file("no-such-folder/trace.odf");
    dialog.Choose(lost);
    front.MouseDown("Label47", 1);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find("Cannot save " + lost), std::string::npos);
    // The message names the missing folder, and the save does not create it.
    EXPECT_NE(messages.shown[0].text.find("the folder " + files.file("no-such-folder") +
                                          " does not exist"),
              std::string::npos)
        << messages.shown[0].text;
    EXPECT_FALSE(fs::exists(files.file("no-such-folder")));

    // Plot's PDF likewise: said before anything is printed.
    printer.installed = false;
    dialog.Choose(files.file("no-such-folder/plot.pdf"));
    front.Click("Label49");
    // The PDF's missing folder is reported as a second message before any page begins.
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_NE(messages.shown[1].text.find("does not exist"), std::string::npos);
    EXPECT_EQ(printer.documentsEnded, 0);
    EXPECT_FALSE(fs::exists(files.file("no-such-folder")));
}

// A sound file cut short loads the sound it holds, and says how much that is.
TEST_F(DisplayStorageTest, ACutSoundFileLoadsWhatItHoldsAndSaysHowMuch) {
    // 4410 frames is 0.1 s at 44100 Hz. Each value is i % 2000.
    std::vector<int16_t> sound(2 * 4410);  // 0.1 s
    for (std::size_t i = 0; i < sound.size(); ++i) sound[i] = static_cast<int16_t>(i % 2000);
    // Cut after 1000 frames: the header still says 4410 (the reader's own tests make such files).
    sound.resize(2000);
    sounds.Add(files.file("cut.wav"), sound);
    sounds.files[files.file("cut.wav")].endsEarly =
        "it ends early: it holds 0.023 s of the 0.100 s its header gives";
    s.samples.fill(9);
    dialog.Choose(files.file("cut.wav"), 1);
    front.MouseDown("Label46", 1);
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(s.samples[i], sound[i]) << i;
    // Exactly the 2000 values held are loaded. Index 2000 keeps the 9.
    EXPECT_EQ(s.samples[2000], 9);
    EXPECT_TRUE(TracesAllIn(kYellow));
    ASSERT_EQ(messages.shown.size(), 1u);
    const std::string& text = messages.shown[0].text;
    EXPECT_NE(text.find(files.file("cut.wav")), std::string::npos) << text;
    EXPECT_NE(text.find("it holds 0.023 s of the 0.100 s its header gives"), std::string::npos)
        << text;
    EXPECT_NE(text.find("The first 0.023 s of it were loaded"), std::string::npos) << text;
    // The report is one message with the cut and what was loaded. It contains no "No Error" text.
    EXPECT_EQ(text.find("No Error"), std::string::npos) << text;
}

// The frequency of a window made partly of a short file and partly of older data is no
// frequency of either: after such a load the read-out is empty, until a capture fills it.
TEST_F(DisplayStorageTest, AfterALoadShorterThanTheFrequencyWindowFreqShowsNothing) {
    // A 1 kHz capture first: FREQ reads about 1 kHz.
    for (int i = 0; i < kSampleArraySize; ++i)
        s.samples[i] = static_cast<int16_t>(10000 * std::sin(2 * kPi * 1000.0 * (i / 2) / 44100));
    // A direct sweep of the buffer, so the 1 kHz read-out exists before the load.
    doscope(s, view, screen);
    ASSERT_NE(view.Text15.text.find(" Hz"), std::string::npos);

    // 300 Hz for 30 ms (1323 frames).
    std::vector<int16_t> sound(2 * 1323);
    for (std::size_t i = 0; i < sound.size(); ++i)
        sound[i] = static_cast<int16_t>(10000 * std::sin(2 * kPi * 300.0 * (i / 2) / 44100));
    sounds.Add(files.file("short.wav"), sound);
    dialog.Choose(files.file("short.wav"), 1);
    front.MouseDown("Label46", 1);
    ASSERT_TRUE(messages.shown.empty()) << messages.shown[0].text;
    // After a load this short the read-out holds no frequency, and a later redraw of the same
    // buffer keeps it empty.
    EXPECT_EQ(view.Text15.text.find("Hz"), std::string::npos) << view.Text15.text;
    doscope(s, view, screen);  // a later redraw of the same buffer
    EXPECT_EQ(view.Text15.text.find("Hz"), std::string::npos) << view.Text15.text;

    // A display file of 8160 frames or more fills the window: FREQ reads again.
    dialog.Choose(files.file("long.odf"));
    // The buffer is saved and loaded as a display file of 16384 values, which is 8192 frames. That
    // reaches the 8160 frames the window needs.
    front.MouseDown("Label47", 1);
    dialog.Choose(files.file("long.odf"));
    front.MouseDown("Label46", 1);
    EXPECT_NE(view.Text15.text.find(" Hz"), std::string::npos) << view.Text15.text;
}

// ---------------------------------------------------------------------------------------------
// Copy

TEST_F(DisplayStorageTest, CopyPutsTheDrawingAreaOnTheClipboardAndEmptiesTheBackground) {
    // Each pixel carries (y << 12) | x, and x stays below 4096 even at ratio 2 (up to 897), so
    // every position is unique and opaque.
    for (double ratio : {1.0, 2.0}) {
        const int w = static_cast<int>(449 * ratio);
        const int h = static_cast<int>(337 * ratio);
        picture1.image = Image(w, h, ratio);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) picture1.image.at(x, y) = 0xFF000000u | (y << 12) | x;
        Forget();
        front.Click("Label48");  // Copy
        ASSERT_TRUE(clipboard.hasImage);
        const Image& copied = clipboard.image;
        // The border is 2 pixels scaled by the ratio: 4 at ratio 2. The copy is 890 by 666 there.
        const int border = static_cast<int>(2 * ratio);
        ASSERT_EQ(copied.width, static_cast<int>(445 * ratio));
        ASSERT_EQ(copied.height, static_cast<int>(333 * ratio));
        EXPECT_EQ(copied.pixelRatio, ratio);
        // The first and last pixels of the copy must be the screen's pixels shifted by the border.
        EXPECT_EQ(copied.at(0, 0), picture1.image.at(border, border));
        EXPECT_EQ(copied.at(copied.width - 1, copied.height - 1),
                  picture1.image.at(border + copied.width - 1, border + copied.height - 1));
        // Kept as the background first, then emptied, then one sweep on the empty screen.
        ASSERT_GE(picture1.ops.size(), 3u);
        EXPECT_EQ(picture1.ops[0], SurfaceOp::BackgroundFromSelf);
        EXPECT_EQ(picture1.ops[1], SurfaceOp::BackgroundCleared);
        EXPECT_EQ(Sweeps(), 1);
    }
    // One clipboard clear per copy, two in all.
    EXPECT_EQ(clipboard.clears, 2);
}

}  // namespace
