// Sound files of other programs read as the instrument's capture format: the program's own WAV
// files exactly, files of other rates, widths and channel counts within their rounding, and
// files that are no sound refused with a reason.
#include "platform/audio/SndFileReader.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>

#include "storage/WavFile.h"

namespace {

// The file is binary, so the bytes reach the file exactly as given.
void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The 8192 values are interleaved left and right, 4096 frames. A fixed seed makes the run
// repeatable, and the first two values are set to the two ends of the 16-bit range.
TEST(SndFileReader, TheProgramsOwnWavReadsBackExactly) {
    QTemporaryDir dir;
    std::vector<int16_t> values(8192);
    std::mt19937 rng(44100);
    std::uniform_int_distribution<int> value(-32768, 32767);
    for (int16_t& v : values) v = static_cast<int16_t>(value(rng));
    values[0] = -32768;
    values[1] = 32767;
    const std::string path = dir.filePath("own.wav").toStdString();
    Write(path, FormatWav(values.data(), 8192));

    SndFileReader reader;
    const SoundFileContents all = reader.ReadStereo44100(path, 4096);
    ASSERT_TRUE(all.ok()) << all.error;
    EXPECT_EQ(all.values, values);
    // Asking for 100 frames gives only the first 200 values.
    const SoundFileContents part = reader.ReadStereo44100(path, 100);
    ASSERT_TRUE(part.ok());
    EXPECT_EQ(part.values, std::vector<int16_t>(values.begin(), values.begin() + 200));
}

TEST(SndFileReader, FilesOfOtherFormatsReadWithinTheirRounding) {
    QTemporaryDir dir;
    const struct {
        const char* name;
        QStringList format;  // sox's output options
        int channels;
        // Half an 8-bit step is 128, so the 8-bit case allows 130.
        int tolerance;  // in 16-bit steps: an 8-bit step is 256
    } cases[] = {
        {"mono48k.wav", {"-r", "48000", "-c", "1", "-b", "16"}, 1, 4},
        {"float.wav", {"-r", "44100", "-c", "2", "-e", "floating-point", "-b", "32"}, 2, 1},
        {"pcm24.wav", {"-r", "44100", "-c", "2", "-b", "24"}, 2, 1},
        {"pcm8.wav", {"-r", "44100", "-c", "2", "-b", "8"}, 2, 130},
        {"three.wav", {"-r", "44100", "-c", "3", "-b", "16"}, 3, 1},
        {"tone.flac", {"-r", "22050", "-c", "2", "-b", "16"}, 2, 4},
    };
    SndFileReader reader;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(c.name);
        // 1 kHz at half scale on every channel, no dither: the values are known.
        QProcess sox;
        // -D turns off dither and -n takes no input file, so sox writes a pure 0.2 s sine.
        sox.start("sox", QStringList{"-D", "-n"} + c.format +
                             QStringList{path, "synth", "0.2", "sine", "1000", "vol", "0.5"});
        ASSERT_TRUE(sox.waitForFinished(20000)) << "sox is needed (scripts/install-deps.sh)";
        ASSERT_EQ(sox.exitCode(), 0) << sox.readAllStandardError().toStdString();

        const SoundFileContents read = reader.ReadStereo44100(path.toStdString(), 4096);
        ASSERT_TRUE(read.ok()) << read.error;
        // Every file has at least 4096 frames once read at 44100: 0.2 s is 8820 frames. The read
        // stops at the 4096 asked for, which is 8192 values.
        ASSERT_EQ(read.values.size(), 8192u);
        int worst = 0;
        // Past the converter's first few frames, every frame of both channels.
        for (int f = 64; f < 4096; ++f) {
            // Half scale is 16384 of 32768, at sample time f / 44100.
            const double expected = 16384.0 * std::sin(2 * M_PI * 1000.0 * f / 44100.0);
            for (int ch = 0; ch < 2; ++ch)
                worst =
                    std::max(worst, int(std::lround(std::abs(read.values[2 * f + ch] - expected))));
            // A mono file's one channel is copied to both sides.
            if (c.channels == 1) {
                ASSERT_EQ(read.values[2 * f], read.values[2 * f + 1]);
            }
        }
        EXPECT_LE(worst, c.tolerance);
    }
}

TEST(SndFileReader, WhatIsNoSoundIsRefusedWithAReason) {
    QTemporaryDir dir;
    const std::string damaged = dir.filePath("damaged.wav").toStdString();
    // A WAV header cut off after 19 bytes.
    Write(damaged, std::string("RIFF\x24\x00\x00\x00WAVEfmt \x10\x00\x00", 19));
    const std::string empty = dir.filePath("empty.wav").toStdString();
    Write(empty, "");
    const std::string text = dir.filePath("notes.wav").toStdString();
    Write(text, "Shopping list:\nmilk\nbread\n");
    const std::string silentHeader = dir.filePath("header-only.wav").toStdString();
    // A header with no samples gets its own reason, "it holds no sound", not the message for an
    // unreadable file.
    Write(silentHeader, FormatWav(nullptr, 0));

    SndFileReader reader;
    // Damaged, empty, text and missing files all give the same message with the library's reason
    // in brackets, and no values.
    for (const std::string& path :
         {damaged, empty, text, dir.filePath("missing.wav").toStdString()}) {
        const SoundFileContents read = reader.ReadStereo44100(path, 4096);
        EXPECT_FALSE(read.ok()) << path;
        EXPECT_NE(read.error.find("cannot be read as sound ("), std::string::npos) << read.error;
        EXPECT_TRUE(read.values.empty());
    }
    const SoundFileContents none = reader.ReadStereo44100(silentHeader, 4096);
    EXPECT_EQ(none.error, "it holds no sound");
}

// A float WAV file of stereo frames, as some editors write after a bad effect.
std::string FloatWav(const std::vector<float>& values) {
    // Fields are written little-endian: format code 3 for float, 2 channels, 44100 frames a
    // second. A frame is 8 bytes, so the byte rate is 44100 * 8. The RIFF size counts the 36
    // header bytes after it, plus the data.
    std::string out;
    auto put = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    const uint32_t data = static_cast<uint32_t>(values.size() * 4);
    out += "RIFF";
    put(36 + data, 4);
    out += "WAVEfmt ";
    put(16, 4), put(3, 2), put(2, 2), put(44100, 4), put(44100 * 8, 4), put(8, 2), put(32, 2);
    out += "data";
    put(data, 4);
    for (float v : values) {
        uint32_t bits;
        // memcpy takes the float's bit pattern as an integer, so put can write its four bytes.
        std::memcpy(&bits, &v, 4);
        put(bits, 4);
    }
    return out;
}

TEST(SndFileReader, NoNumbersAndOverloadsInAFloatFileAreSilenceAndFullScale) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("wild.wav").toStdString();
    // Three frames expected as: NaN becomes 0, 0.5 becomes 16384, +infinity and 2.0 become 32767,
    // and -infinity and -1.0 become -32768. Asking for 10 frames still gives only the 6 values the
    // file holds.
    Write(path, FloatWav({std::nanf(""), 0.5f, INFINITY, -INFINITY, 2.0f, -1.0f}));
    const SoundFileContents read = SndFileReader().ReadStereo44100(path, 10);
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.values, (std::vector<int16_t>{0, 16384, 32767, -32768, 32767, -32768}));
}

}  // namespace
