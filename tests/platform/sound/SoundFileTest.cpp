#include "platform/sound/SoundFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <string>

#include "support/TempFolder.h"

namespace {

// Runs sox to make a test file, without dither, so the same samples come out on every machine.
// Its synth eases the first and last few dozen frames in and out; the checks leave them out.
void Sox(const std::string& arguments) {
    const std::string command = "sox -D " + arguments + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// A sine of the given frequency at half scale, as 16-bit values at 44100 Hz, at frame n.
double HalfScaleSine(double hz, int64_t n) {
    return 16384.0 * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(n) / 44100.0);
}

// The largest distance of one channel of the frames from the sine, when the frames start at
// frame `first`; only frames `from` to `to` (exclusive) of the file count.
double LargestError(const SoundFileFrames& f, int channel, double hz, int64_t first,
                    int64_t from = 200, int64_t to = INT64_MAX) {
    double worst = 0.0;
    for (int64_t i = std::max<int64_t>(from - first, 0); i < f.frames() && first + i < to; ++i)
        worst =
            std::max(worst, std::fabs(f.samples[2 * i + channel] - HalfScaleSine(hz, first + i)));
    return worst;
}

struct FormatCase {
    const char* name;
    const char* format;  // sox output options
    double tolerance;    // in 16-bit steps
};

class SoundFileFormats : public ::testing::TestWithParam<FormatCase> {};

// Every format comes out as 16-bit values of the same half-scale sine, mono on both sides, and
// frames read from the middle keep their place in time (also through the rate conversion).
TEST_P(SoundFileFormats, GivesTheSineIn16BitStereoAt44100) {
    const FormatCase& c = GetParam();
    TempFolder folder;
    const std::string path = folder.file(std::string(c.name) + ".wav");
    Sox(std::string("-n -c 1 ") + c.format + " " + path + " synth 1 sine 1000 vol 0.5");

    for (int64_t start : {int64_t{0}, int64_t{10000}}) {
        const SoundFileFrames f = ReadSoundFile(path, start, 4096);
        ASSERT_TRUE(f.ok()) << f.error;
        EXPECT_EQ(f.totalFrames, 44100);
        ASSERT_EQ(f.frames(), 4096);
        EXPECT_LE(LargestError(f, 0, 1000, start), c.tolerance) << "start " << start;
        for (int64_t i = 0; i < f.frames(); ++i)
            ASSERT_EQ(f.samples[2 * i], f.samples[2 * i + 1]) << "frame " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, SoundFileFormats,
                         ::testing::Values(FormatCase{"pcm16", "-r 44100 -b 16", 1.0},
                                           FormatCase{"mono48k", "-r 48000 -b 16", 2.0},
                                           FormatCase{"float", "-r 44100 -e floating-point -b 32",
                                                      1.0},
                                           FormatCase{"pcm24", "-r 44100 -b 24", 1.0},
                                           // 8-bit steps are 256 of 16-bit ones.
                                           FormatCase{"pcm8", "-r 44100 -b 8", 129.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SoundFile, TakesTheFirstTwoOfMoreChannelsInOrder) {
    TempFolder folder;
    const std::string path = folder.file("three.wav");
    Sox("-n -r 44100 -b 16 -c 3 " + path + " synth 0.2 sine 1000 sine 2000 sine 3000 vol 0.5");
    const SoundFileFrames f = ReadSoundFile(path, 1000, 2048);
    ASSERT_TRUE(f.ok()) << f.error;
    EXPECT_LE(LargestError(f, 0, 1000, 1000), 1.0);
    EXPECT_LE(LargestError(f, 1, 2000, 1000), 1.0);
}

TEST(SoundFile, StopsAtTheEndOfTheFile) {
    TempFolder folder;
    const std::string path = folder.file("short.flac");
    Sox("-n -r 44100 -b 16 -c 2 " + path + " synth 0.1 sine 1000 vol 0.5");
    const SoundFileFrames nearEnd = ReadSoundFile(path, 4000, 4096);
    ASSERT_TRUE(nearEnd.ok()) << nearEnd.error;
    EXPECT_EQ(nearEnd.totalFrames, 4410);
    EXPECT_EQ(nearEnd.frames(), 410);
    EXPECT_LE(LargestError(nearEnd, 0, 1000, 4000, 0, 4410 - 100), 1.0);

    const SoundFileFrames past = ReadSoundFile(path, 4410, 10);
    EXPECT_TRUE(past.ok()) << past.error;
    EXPECT_EQ(past.frames(), 0);
}

// A file cut short gives the sound it holds and says how much, in words of its own: libsndfile's
// "No Error" never reaches the user.
TEST(SoundFile, ACutFileGivesWhatItHoldsAndSaysSo) {
    TempFolder folder;
    const struct {
        const char* name;
        const char* sox;
        const char* says;
    } cases[] = {
        // libsndfile takes a cut WAV as a shorter file; only its log tells.
        {"cut.wav", "-r 44100 -b 16 -c 2", "it ends early: it holds 0."},
        // Through the rate conversion too.
        {"cut48.flac", "-r 48000 -b 16 -c 2", "it ends early"},
        {"cut.flac", "-r 44100 -b 16 -c 2", "it ends early"},
    };
    for (const auto& c : cases) {
        const std::string whole = folder.file(std::string("whole-") + c.name);
        Sox(std::string("-n ") + c.sox + " " + whole + " synth 2 sine 440 vol 0.5");
        const std::string bytes = TempFolder::ReadAll(whole);
        const std::string path = folder.file(c.name);
        TempFolder::WriteAll(path, bytes.substr(0, bytes.size() * 4 / 10));

        const SoundFileFrames f = ReadSoundFile(path, 0, 2 * 44100);
        ASSERT_TRUE(f.ok()) << c.name << ": " << f.error;
        EXPECT_GT(f.frames(), 44100 / 4) << c.name;
        EXPECT_LT(f.frames(), 44100) << c.name;
        EXPECT_NE(f.endsEarly.find(c.says), std::string::npos) << c.name << ": " << f.endsEarly;
        EXPECT_EQ(f.endsEarly.find("No Error"), std::string::npos) << f.endsEarly;
        EXPECT_LE(LargestError(f, 0, 440, 0, 200, f.frames() - 200), 2.0) << c.name;

        // The whole file says nothing of the kind.
        EXPECT_EQ(ReadSoundFile(whole, 0, 2 * 44100).endsEarly, "") << c.name;
    }
}

// A FIFO, a device or a folder is refused at once, before it is opened (opening a FIFO waits for
// a writer); a link to a sound file is read through.
TEST(SoundFile, RefusesWhatIsNotARegularFileAtOnce) {
    TempFolder folder;
    ASSERT_EQ(::mkfifo(folder.file("fifo.wav").c_str(), 0644), 0);
    std::filesystem::create_directory(folder.file("folder.wav"));
    Sox("-n -r 44100 -b 16 -c 2 " + folder.file("real.wav") + " synth 0.1 sine 1000");
    std::filesystem::create_symlink("real.wav", folder.file("link.wav"));
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {folder.file("fifo.wav"), "it is not a regular file"},
        {"/dev/null", "it is not a regular file"},
        {folder.file("folder.wav"), "it is a folder"},
        {folder.file("link.wav"), ""},
    };
    for (const auto& c : cases) {
        const SoundFileFrames f = ReadSoundFile(c.path, 0, 100);
        EXPECT_EQ(f.error, c.reason) << c.path;
    }
}

TEST(SoundFile, ReadsTheSameFromMemoryAsFromTheFile) {
    TempFolder folder;
    const std::string path = folder.file("stereo.ogg");
    Sox("-n -r 32000 -c 2 " + path + " synth 0.5 sine 440 sine 1000 vol 0.5");
    const SoundFileFrames fromFile = ReadSoundFile(path, 3000, 5000);
    const SoundFileFrames fromMemory = ParseSoundFile(TempFolder::ReadAll(path), 3000, 5000);
    ASSERT_TRUE(fromFile.ok()) << fromFile.error;
    ASSERT_TRUE(fromMemory.ok()) << fromMemory.error;
    EXPECT_EQ(fromFile.frames(), 5000);
    EXPECT_EQ(fromMemory.samples, fromFile.samples);
}

TEST(SoundFile, RefusesWhatHoldsNoReadableSound) {
    TempFolder folder;
    const std::string good = folder.file("good.wav");
    Sox("-n -r 44100 -b 16 -c 2 " + good + " synth 0.1 sine 1000");
    const std::string wav = TempFolder::ReadAll(good);
    TempFolder::WriteAll(folder.file("cut.wav"), wav.substr(0, 30));
    std::string noMagic = wav;
    noMagic.replace(0, 4, "JUNK");
    TempFolder::WriteAll(folder.file("no-magic.wav"), noMagic);
    TempFolder::WriteAll(folder.file("empty.wav"), "");
    TempFolder::WriteAll(folder.file("text.wav"), "16384\r\n-112\r\n87\r\n");
    Sox("-n -r 44100 -b 16 -c 2 " + folder.file("silent.wav") + " trim 0 0");
    TempFolder::WriteAll(
        folder.file("high-rate.wav"),
        TempFolder::ReadAll(std::string(QM_TEST_DATA_DIR) + "/sound/shorter-than-a-frame.wav"));

    const struct {
        const char* name;
        const char* reason;
    } cases[] = {
        {"cut.wav", "not a sound file"},
        {"no-magic.wav", "not a sound file"},
        {"empty.wav", "empty"},
        {"text.wav", "not a sound file"},
        {"silent.wav", "holds no sound"},
        {"missing.wav", "cannot be opened (No such file"},
        {"", "is a folder"},
        // 100 frames at 10 MHz last less than one frame at 44100.
        {"high-rate.wav", "holds no sound"},
    };
    for (const auto& c : cases) {
        const std::string path = *c.name ? folder.file(c.name) : folder.path().string() + "/";
        const SoundFileFrames f = ReadSoundFile(path, 0, 100);
        EXPECT_NE(f.error.find(c.reason), std::string::npos) << c.name << ": " << f.error;
        EXPECT_TRUE(f.samples.empty()) << c.name;
        if (*c.name && std::string(c.name) != "missing.wav") {
            const SoundFileFrames m = ParseSoundFile(TempFolder::ReadAll(path), 0, 100);
            EXPECT_NE(m.error.find(c.reason), std::string::npos) << c.name << ": " << m.error;
        }
    }
}

}  // namespace
