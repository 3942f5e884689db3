// Live spectra from the continuous input ring: frames a hop apart as the input comes, each
// channel its own, and a reader held up too long skipping to the newest input.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "analysis/SpectrumReadouts.h"
#include "analysis/SpectrumStream.h"
#include "platform/InputRing.h"
#include "platform/fft/FftwRealFft.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Left a 1 kHz sine at -10 dBFS, right 3 kHz at -20 dBFS, from frame `first` on.
std::vector<int16_t> Stereo(uint64_t first, size_t frames) {
    std::vector<int16_t> v(2 * frames);
    for (size_t i = 0; i < frames; ++i) {
        double t = static_cast<double>(first + i) / 44100;
        v[2 * i] =
            static_cast<int16_t>(std::lround(32767 * 0.316228 * std::sin(2 * kPi * 1000 * t)));
        v[2 * i + 1] =
            static_cast<int16_t>(std::lround(32767 * 0.1 * std::sin(2 * kPi * 3000 * t)));
    }
    return v;
}

struct Rig {
    InputRing ring{1 << 16};
    FftwRealFft fft;
    SpectrumStream stream{ring, fft};
    uint64_t written = 0;

    void Write(size_t frames) {
        auto v = Stereo(written, frames);
        ring.write(v.data(), v.size());
        written += frames;
    }
};

TEST(SpectrumStream, FramesFollowTheInputAHopApartAndChannelsStayApart) {
    Rig rig;
    SpectrumSettings settings;
    settings.size = 4096;
    settings.averaging = SpectrumAveraging::Linear;
    settings.averages = 1000;
    ASSERT_TRUE(rig.stream.configure(settings));
    EXPECT_EQ(rig.stream.hop(), 2048u);

    rig.Write(4000);
    EXPECT_EQ(rig.stream.update(), 0);  // not a whole frame yet
    // The first frame ends at the newest input, then one every hop as the input comes.
    struct Step {
        size_t write;
        int frames;
    };
    const Step steps[] = {{100, 1}, {2047, 0}, {1, 1}, {441, 0}, {4096 + 1607, 3}, {0, 0}};
    int total = 0;
    for (const Step& s : steps) {
        rig.Write(s.write);
        EXPECT_EQ(rig.stream.update(), s.frames) << "after " << rig.written;
        total += s.frames;
    }
    EXPECT_EQ(rig.stream.channel(0).frames(), total);
    EXPECT_EQ(rig.stream.skipped(), 0u);

    SpectrumReadouts left = MeasureSpectrum(rig.stream.channel(0).power(), settings);
    SpectrumReadouts right = MeasureSpectrum(rig.stream.channel(1).power(), settings);
    EXPECT_NEAR(left.peakHz, 1000, 0.05);
    EXPECT_NEAR(right.peakHz, 3000, 0.05);
    EXPECT_NEAR(PowerToDbfs(left.fundamental), -10, 0.05);
    EXPECT_NEAR(PowerToDbfs(right.fundamental), -20, 0.05);
}

TEST(SpectrumStream, AReaderHeldUpSkipsToTheNewestInput) {
    Rig rig;
    SpectrumSettings settings;
    settings.size = 1024;
    ASSERT_TRUE(rig.stream.configure(settings));
    rig.Write(1024);
    EXPECT_EQ(rig.stream.update(), 1);
    // Fewer than kMaxFramesPerUpdate hops behind: every frame is analyzed.
    rig.Write(512 * 20);
    EXPECT_EQ(rig.stream.update(), 20);
    // More: one frame at the newest input, and the rest counted as skipped.
    rig.Write(512 * 40);
    EXPECT_EQ(rig.stream.update(), 1);
    EXPECT_EQ(rig.stream.skipped(), 512u * 39);
    // Past what the ring holds.
    rig.Write(rig.ring.capacity() + 5000);
    EXPECT_EQ(rig.stream.update(), 1);

    // A size larger than the ring is refused.
    settings.size = 65536;
    InputRing small(16384);
    FftwRealFft fft;
    SpectrumStream stream(small, fft);
    EXPECT_FALSE(stream.configure(settings));
}

// A reader that looks now and then goes back over the last moments: as many hops as one update
// takes, no more than the input holds, and never into the quarter of the ring the writer reaches
// next.
TEST(SpectrumStream, ARestartGoesBackOverTheRecentInput) {
    struct Case {
        size_t size;
        size_t written;
        int frames;
    };
    const Case cases[] = {
        {1024, 1000, 0},                  // not a whole frame yet
        {1024, 1024, 1},                  // just one
        {1024, 1024 + 512 * 5 + 100, 6},  // all there is, a hop apart, the last at the newest
        {1024, 100000, SpectrumStream::kMaxFramesPerUpdate},
        // 65536 frames of ring: 49152 clear of the writer, 32768 of them before a 16384 frame.
        {16384, 200000, 32768 / 2048 + 1},
    };
    for (const Case& c : cases) {
        Rig rig;
        SpectrumSettings settings;
        settings.size = c.size;
        settings.averaging = SpectrumAveraging::Linear;
        settings.averages = 1000;
        ASSERT_TRUE(rig.stream.configure(settings));
        rig.Write(c.written);
        rig.stream.restartFromRecent();
        EXPECT_EQ(rig.stream.update(), c.frames) << c.size << " " << c.written;
        EXPECT_EQ(rig.stream.channel(0).frames(), c.frames);
        EXPECT_EQ(rig.stream.skipped(), 0u);
        EXPECT_EQ(rig.stream.update(), 0);  // the last frame ended at the newest input
        if (c.frames > 0) {
            EXPECT_NEAR(MeasureSpectrum(rig.stream.channel(1).power(), settings).peakHz, 3000, 0.5);
        }
    }
}

}  // namespace
