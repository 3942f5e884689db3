/*
 * Checks the built-in test signal and the system sound input that serves it. The signal's
 * frequencies, levels, noise and phase continuity are measured from generated samples, and the
 * levels are matched against the help topic. The signal is also drawn through a first-start scope.
 * A fixture wraps SystemSoundInput, and its done handler counts completions under a mutex so tests
 * can wait for a buffer and time when it finishes. Handles follow open, start, addBuffer, then
 * isDone and takeBuffer, or reset, and close.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/AudioFFT.h"
#include "engine/Frequency.h"
#include "engine/Sweep.h"
#include "help/RichText.h"
#include "panel/Startup.h"
#include "platform/audio/InputList.h"
#include "platform/audio/SystemSoundInput.h"
#include "platform/audio/TestSignal.h"
#include "support/RecordingSurface.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Sign changes from negative to non-negative, a frequency estimate over a whole second.
int RisingCrossings(const std::vector<int16_t>& v, int channel) {
    // Samples are interleaved stereo, so the loop steps by 2 and starts at 2 + channel; v[i - 2]
    // is then the previous sample of the same channel, for example v[1] against v[3] for channel
    // 1.
    int n = 0;
    for (size_t i = 2 + channel; i < v.size(); i += 2)
        if (v[i - 2] < 0 && v[i] >= 0) ++n;
    return n;
}

TEST(TestSignal, SineLeftSquareRightWithALittleNoise) {
    TestSignal signal;
    // 2 * 44100 values hold one second of stereo frames, since Generate takes a frame count;
    // crossings per second are then the frequency in Hz.
    std::vector<int16_t> v(2 * 44100);
    signal.Generate(v.data(), 44100);
    EXPECT_NEAR(RisingCrossings(v, 0), 1000, 2);
    EXPECT_NEAR(RisingCrossings(v, 1), 250, 2);
    int16_t leftMax = 0;
    for (size_t i = 0; i < v.size(); i += 2) leftMax = std::max(leftMax, v[i]);
    // 3277 is about 32768 / 10, a tenth of full scale; the 70 allows for the noise.
    EXPECT_NEAR(leftMax, 3277, 70);
    bool noisy = false;
    for (size_t i = 1; i < v.size(); i += 2) {
        // Every right sample lies within 64 of 1638 (about 32768 / 20), so the square wave's two
        // levels plus noise never stray further.
        ASSERT_NEAR(std::abs(v[i]), 1638, 64) << i;
        noisy |= std::abs(v[i]) != 1638;
    }
    EXPECT_TRUE(noisy);
}

// The topic on sound inputs says how loud the test signal is: the fraction it names is the one
// the signal has.
TEST(TestSignal, TheHelpTopicNamesItsLevels) {
    TestSignal signal;
    std::vector<int16_t> v(2 * 44100);
    signal.Generate(v.data(), 44100);
    int leftMax = 0;
    int rightMax = 0;
    for (size_t i = 0; i < v.size(); i += 2) {
        // Widened to int so that std::max compares two ints and the absolute value is taken
        // outside the int16_t range.
        leftMax = std::max(leftMax, std::abs(int{v[i]}));
        rightMax = std::max(rightMax, std::abs(int{v[i + 1]}));
    }
    // The named fraction of full scale that the peak comes within 5 % of (the noise adds a
    // little).
    auto fraction = [](int peak) -> std::string {
        const std::pair<int, const char*> names[] = {
            {2, "half"}, {4, "a quarter"}, {10, "a tenth"}, {20, "a twentieth"}};
        for (const auto& [divisor, name] : names)
            if (std::abs(peak - 32768.0 / divisor) < 0.05 * 32768.0 / divisor) return name;
        return "?";
    };
    const std::optional<RtfDocument> topic =
        ReadRtfFile(std::string(QM_TEST_DATA_DIR) + "/../../help/InterfaceHelp.rtf");
    ASSERT_TRUE(topic.has_value());
    const std::string text = PlainText(*topic);
    const std::string left = "1 kHz sine wave at " + fraction(leftMax) + " of full scale";
    const std::string right = "250 Hz square wave at " + fraction(rightMax) + " of full scale";
    EXPECT_NE(text.find(left), std::string::npos) << left;
    EXPECT_NE(text.find(right), std::string::npos) << right;
}

// The first thing a user without a sound card sees: both traces inside the grid at the gains of
// a first start, in dual mode, on a buffer of the signal.
TEST(TestSignal, BothTracesFitTheGridAtTheFirstStartGain) {
    // Startup runs in this order: defaults, repair, finish, then the FFT tables and window, before
    // any drawing.
    auto s = MakeScopeState();
    SetStartupDefaults(*s);
    RepairStartupFields(*s);
    FinishStartup(*s);
    InitFFT();
    FillFftWindow(*s);
    s->dualMode = 1;
    s->dcTrigger = 1;
    TestSignal signal;
    // samples interleaves two channels, so half its size is the frame count.
    signal.Generate(s->samples.data(), kSampleArraySize / 2);

    PanelView panel;
    RecordingSurface picture1, picture3;
    Screen screen{picture1, picture3};
    doscope(*s, panel, screen);
    ASSERT_EQ(s->gainLeft, 1.0f);
    ASSERT_EQ(s->gainRight, 1.0f);
    int drawn = 0;
    for (const Segment& e : picture1.segments) {
        // Only the two trace colours are counted; other segments are skipped.
        if (e.color != kGreen && e.color != kLightBlue) continue;
        ++drawn;
        for (double y : {e.y1, e.y2}) {
            // Both ends of each trace segment must stay within the grid's vertical span of 600 to
            // 4600.
            ASSERT_GE(y, 600);
            ASSERT_LE(y, 4600);
        }
    }
    // More than 2000 segments shows the traces were really drawn, not merely clipped away.
    EXPECT_GT(drawn, 2000);
    // The bin with the largest real part lies on either side of 1000 Hz, by the phase.
    EXPECT_THAT(panel.Text15.text, ::testing::AnyOf("999 Hz", "1001 Hz"));
}

TEST(TestSignal, PhaseRunsOnAcrossBuffers) {
    TestSignal whole, pieces;
    std::vector<int16_t> a(2 * 9000), b(2 * 9000);
    whole.Generate(a.data(), 9000);
    // 4096 + 8 + 4896 frames make 9000, and each offset is doubled for two values per frame; equal
    // output means the phase carries over between calls.
    pieces.Generate(b.data(), 4096);
    pieces.Generate(b.data() + 2 * 4096, 8);
    pieces.Generate(b.data() + 2 * 4104, 9000 - 4104);
    EXPECT_EQ(a, b);
}

class SystemSoundInputTest : public ::testing::Test {
  protected:
    SystemSoundInputTest() {
        input.setDoneHandler([this] {
            std::lock_guard lock(mutex);
            ++doneCalls;
            doneAt = Clock::now();
            cv.notify_all();
        });
    }
    bool WaitDone(int calls, milliseconds limit) {
        std::unique_lock lock(mutex);
        // Returns false if limit passes before doneCalls reaches calls.
        return cv.wait_for(lock, limit, [&] { return doneCalls >= calls; });
    }
    int32_t TestSignalId() {
        for (int32_t id = 0; id < input.deviceCount(); ++id)
            if (input.deviceName(id) == kTestSignalName) return id;
        // -1 is returned when no test signal is listed; opening it then gives no handle, which the
        // tests assert against.
        return -1;
    }

    SystemSoundInput input;
    std::mutex mutex;
    std::condition_variable cv;
    int doneCalls = 0;
    Clock::time_point doneAt;
};

TEST_F(SystemSoundInputTest, TestSignalThenTheBuiltInCardListedLastAndOthersHaveNames) {
    int32_t n = input.deviceCount();
    ASSERT_GE(n, 4);
    EXPECT_EQ(input.deviceName(n - 4), "QM-7104 test signal");
    EXPECT_EQ(input.deviceName(n - 3), "QM-7104 loopback");
    EXPECT_EQ(input.deviceName(n - 2), "QM-7104 RC test network");
    EXPECT_EQ(input.deviceName(n - 1), "QM-7104 test device");
    for (int32_t id = 0; id < n; ++id) EXPECT_FALSE(input.deviceName(id).empty()) << id;
    // Ids outside 0..n-1 name nothing.
    EXPECT_EQ(input.deviceName(n), "");
    EXPECT_EQ(input.deviceName(-1), "");
}

TEST_F(SystemSoundInputTest, DevicesThatDoNotOpenGiveNoHandle) {
    int32_t n = input.deviceCount();
    WaveFormat eightBit;
    eightBit.bitsPerSample = 8;
    eightBit.blockAlign = 2;
    // Id n lies one past the list.
    EXPECT_EQ(input.open(n, WaveFormat{}), kNoWaveIn);
    EXPECT_EQ(input.open(n - 3, eightBit), kNoWaveIn);
    EXPECT_EQ(input.open(n - 2, eightBit), kNoWaveIn);
    // Calls with no handle are harmless.
    input.start(kNoWaveIn);
    input.addBuffer(kNoWaveIn, 16384);
    EXPECT_FALSE(input.isDone(kNoWaveIn));
    input.reset(kNoWaveIn);
    input.close(kNoWaveIn);
}

TEST_F(SystemSoundInputTest, TestSignalBufferIsDoneAfterItsRecordingTime) {
    WaveInHandle h = input.open(TestSignalId(), WaveFormat{});
    ASSERT_NE(h, kNoWaveIn);
    input.start(h);
    for (int32_t bytes : {16384, 32768}) {
        auto queuedAt = Clock::now();
        input.addBuffer(h, bytes);
        EXPECT_FALSE(input.isDone(h));
        // Each buffer adds one completion, so the wait is for one more than before.
        int expectedCalls = doneCalls + 1;
        ASSERT_TRUE(WaitDone(expectedCalls, milliseconds(2000))) << bytes;
        auto took = std::chrono::duration<double, std::milli>(doneAt - queuedAt).count();
        // bytes / 4 is the frame count (two channels of two bytes), and / 44.1 turns it into ms:
        // 16384 / 4 = 4096 frames, or 92.9 ms.
        double recording = bytes / 4 / 44.1;  // 92.9 or 185.8 ms
        EXPECT_GE(took, recording - 1) << bytes;
        // 150 ms allows for thread scheduling.
        EXPECT_LT(took, recording + 150) << bytes;
        EXPECT_TRUE(input.isDone(h));

        std::vector<int16_t> data(static_cast<size_t>(bytes / 2), 0);
        // takeBuffer reports how many values it copied out, here all bytes / 2 of them.
        EXPECT_EQ(input.takeBuffer(h, data.data(), data.size()), data.size());
        EXPECT_FALSE(input.isDone(h));  // handed back
        int16_t peak = *std::max_element(data.begin(), data.end());
        EXPECT_NEAR(peak, 3277, 70);
    }
    input.close(h);
}

TEST_F(SystemSoundInputTest, ResetReturnsTheQueuedBufferAndCloseEndsTheThreadAtOnce) {
    WaveInHandle h = input.open(TestSignalId(), WaveFormat{});
    ASSERT_NE(h, kNoWaveIn);
    input.start(h);
    input.addBuffer(h, 32768);
    auto before = Clock::now();
    // Reset hands back the queued buffer at once rather than after its 185.8 ms of recording.
    input.reset(h);
    EXPECT_TRUE(input.isDone(h));
    input.close(h);
    // Reset and close together stay under 100 ms, well short of that buffer's recording time.
    EXPECT_LT(Clock::now() - before, milliseconds(100));
    EXPECT_FALSE(input.isDone(h));  // the handle is gone
    // The device opens again after a close.
    WaveInHandle again = input.open(TestSignalId(), WaveFormat{});
    EXPECT_NE(again, kNoWaveIn);
    // A fresh handle differs from the closed one.
    EXPECT_NE(again, h);
}

}  // namespace
