/*
 * Drives CaptureLoop with a fake sound input that logs each call as a string ("open n", "start",
 * "add bytes", "take samples", "reset", "close"), a fake message box, and a sweep callback that
 * records the running flag and the lamp colour at every sweep. The tests check the order of these
 * calls across Start, OnBufferDone, FollowBufferBytes, OnStalled, Stop and destruction. They also
 * check which samples of the shared ScopeState each capture writes, and that a device that fails
 * to open leaves the state as it was. CaptureBytes and InputDeviceNames are checked on their own.
 */
#include "engine/Capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/FakeMessageBox.h"
#include "support/FakeSoundInput.h"
#include "support/RecordingSurface.h"

using ::testing::ElementsAre;

namespace {

class CaptureLoopTest : public ::testing::Test {
  protected:
    struct SweepSeen {
        int16_t running;
        Color lamp;
    };

    // The body runs after every member, loop included, has been built; the values still reach the
    // device because Start reads them, as the "add 32768" of the first test shows.
    CaptureLoopTest() {
        s->bufferBytes = 32768;
        s->deviceId = 0;
    }

    // Declared before loop, which binds *s and the other members by reference, so each of them
    // exists before loop is constructed.
    std::unique_ptr<ScopeState> s = MakeScopeState();
    PanelView panel;
    RecordingSurface picture1, picture3;
    Screen screen{picture1, picture3};
    FakeMessageBox messages;
    FakeSoundInput input;
    std::vector<SweepSeen> sweeps;
    CaptureLoop loop{
        *s, panel, screen, messages, input, [this](ScopeState& st, PanelView& pv, Screen&) {
            // Text28 is the lamp, so each record tells whether a sweep was drawn while running or
            // after stopping.
            sweeps.push_back({st.running, pv.Text28});
        }};
};

TEST_F(CaptureLoopTest, StartOpensTheChosenDeviceAndQueuesOneBuffer) {
    input.devices = {"a", "b", "c"};
    s->deviceId = 2;
    loop.Start();
    // Start opens the device by its number, starts it and queues one buffer of bufferBytes; no
    // sweep is drawn until a buffer comes back.
    EXPECT_THAT(input.calls, ElementsAre("open 2", "start", "add 32768"));
    const WaveFormat& f = input.lastFormat;
    EXPECT_EQ(f.formatTag, 1);
    EXPECT_EQ(f.channels, 2);
    EXPECT_EQ(f.samplesPerSecond, 44100);
    // 176400 = 44100 frames x 2 channels x 2 bytes; a blockAlign of 4 is one stereo frame.
    EXPECT_EQ(f.avgBytesPerSecond, 176400);
    EXPECT_EQ(f.blockAlign, 4);
    EXPECT_EQ(f.bitsPerSample, 16);
    EXPECT_EQ(s->running, 1);
    EXPECT_EQ(panel.Text28, kLampOn);
    EXPECT_TRUE(sweeps.empty());
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(CaptureLoopTest, OnlyADoneBufferIsTakenSweptAndQueuedAgain) {
    loop.Start();
    // A report before the device has set the done bit changes nothing.
    EXPECT_FALSE(loop.OnBufferDone());
    EXPECT_TRUE(sweeps.empty());
    EXPECT_EQ(s->samples[0], 0);

    ASSERT_TRUE(input.Complete([](size_t i) { return static_cast<int16_t>(i % 1000); }));
    EXPECT_TRUE(loop.OnBufferDone());
    ASSERT_EQ(sweeps.size(), 1u);
    EXPECT_EQ(sweeps[0].running, 1);
    EXPECT_EQ(s->samples[0], 0);
    EXPECT_EQ(s->samples[999], 999);
    // 32768 bytes are 16384 int16 samples, so "take 16384" fills indices 0 to 16383, and the last
    // holds 16383 % 1000 = 383; the buffer is then queued again at the same size.
    EXPECT_EQ(s->samples[16383], 16383 % 1000);
    EXPECT_THAT(input.calls,
                ElementsAre("open 0", "start", "add 32768", "take 16384", "add 32768"));

    // A duplicate report for the same buffer finds the new one not yet done.
    EXPECT_FALSE(loop.OnBufferDone());
    EXPECT_EQ(sweeps.size(), 1u);
}

TEST_F(CaptureLoopTest, ACountChangedByACommandReachesTheVeryNextBuffer) {
    loop.Start();
    s->bufferBytes = 16384;  // a zoom step or a Load while the first buffer records
    // FollowBufferBytes queues a buffer of the new size at once ("add 16384") and returns true
    // only when bufferBytes differs from the last size queued.
    EXPECT_TRUE(loop.FollowBufferBytes());
    EXPECT_FALSE(loop.FollowBufferBytes());  // nothing changed since
    input.Complete(1);
    loop.OnBufferDone();
    // The buffer completed here is the 16384-byte one: 8192 samples, indices 0 to 8191.
    EXPECT_EQ(s->samples[8191], 1);
    EXPECT_EQ(s->samples[8192], 0);  // beyond the new count: untouched
    s->bufferBytes = 65602;          // a loaded file's count, kept to the array and whole frames
    EXPECT_TRUE(loop.FollowBufferBytes());
    input.Complete(2);
    loop.OnBufferDone();
    // 65602 is cut to 65600 by CaptureBytes and taken as 32800 samples; every done buffer is
    // queued again at the size in force.
    EXPECT_THAT(input.queuedBytes, ElementsAre(32768, 16384, 16384, 65600, 65600));
    EXPECT_THAT(
        std::vector<std::string>(input.calls.begin() + 3, input.calls.end()),
        ElementsAre("add 16384", "take 8192", "add 16384", "add 65600", "take 32800", "add 65600"));
    loop.Stop();
    s->bufferBytes = 4;
    EXPECT_FALSE(loop.FollowBufferBytes());  // stopped: nothing is queued
}

TEST_F(CaptureLoopTest, ShortBuffersLeaveTheTailOfTheLastLongBuffer) {
    // Index 32800 is one past the 32800 samples of the largest capture, 65600 bytes, so no buffer
    // reaches it.
    s->samples[32800] = -5;  // never captured into
    loop.Start();
    input.Complete(1);  // 32768 bytes: frames 0 to 8191
    // Changed without FollowBufferBytes, the size takes effect when the done buffer is queued
    // again. The later buffers of 8192 samples therefore overwrite only indices 0 to 8191, and the
    // first buffer's 1s stay in 8192 to 16383.
    s->bufferBytes = 16384;
    loop.OnBufferDone();
    for (int16_t v : {2, 3}) {
        input.Complete(v);
        loop.OnBufferDone();
    }
    for (int i = 0; i < 8192; ++i) ASSERT_EQ(s->samples[i], 3) << i;
    for (int i = 8192; i < 16384; ++i) ASSERT_EQ(s->samples[i], 1) << i;
    // Never captured into in this test, so these are expected to keep 0.
    for (int i = 16384; i < 32800; ++i) ASSERT_EQ(s->samples[i], 0) << i;
    EXPECT_EQ(s->samples[32800], -5);
}

TEST_F(CaptureLoopTest, StopClosesAndDrawsExactlyOneFinalSweep) {
    loop.Start();
    input.Complete(4);
    loop.OnBufferDone();
    loop.Stop();
    // One sweep comes from the done buffer and one is drawn by Stop itself, with running already 0
    // and the lamp off.
    ASSERT_EQ(sweeps.size(), 2u);
    EXPECT_EQ(sweeps[1].running, 0);
    EXPECT_EQ(sweeps[1].lamp, kLampOff);
    EXPECT_EQ(input.calls.back(), "close");
    // The device is reset before it is closed.
    EXPECT_EQ(input.calls[input.calls.size() - 2], "reset");
    EXPECT_FALSE(input.IsOpen());
    EXPECT_EQ(s->running, 0);
    EXPECT_EQ(panel.Text28, kLampOff);

    // The buffer returned by the reset is not swept, and Stop while stopped draws nothing.
    EXPECT_FALSE(loop.OnBufferDone());
    panel.Text28 = kLampOn;
    // A second Stop sets the lamp off again but draws no sweep.
    loop.Stop();
    EXPECT_EQ(panel.Text28, kLampOff);
    EXPECT_EQ(s->running, 0);
    EXPECT_EQ(sweeps.size(), 2u);

    // Started again, it captures again.
    loop.Start();
    EXPECT_TRUE(input.Complete(5));
    EXPECT_TRUE(loop.OnBufferDone());
    EXPECT_EQ(s->samples[0], 5);
}

TEST_F(CaptureLoopTest, DeviceThatDoesNotOpenShowsTheMessageAndChangesNothing) {
    struct Case {
        const char* what;
        int32_t deviceId;
        bool refuse;
        std::vector<std::string> calls;
    };
    // Number 7 is beyond the device list and is refused before any call is made; -1 is passed
    // through to open; the refusing fake fails the open itself.
    const Case cases[] = {{"no such number: nothing is opened", 7, false, {}},
                          {"negative number", -1, false, {"open -1"}},
                          {"busy or format refused", 0, true, {"open 0"}}};
    for (const Case& c : cases) {
        FakeSoundInput in;
        in.refuseOpen = c.refuse;
        FakeMessageBox box;
        PanelView pv;
        pv.Text28 = kGreen;  // whatever it was, it stays
        s->deviceId = c.deviceId;
        // The fixture's state is shared by the cases, so deviceId and running are set afresh for
        // each one.
        s->running = 0;
        int swept = 0;
        // Each case gets its own loop with its own fakes, so the calls and messages of one case do
        // not mix with another's.
        CaptureLoop l(*s, pv, screen, box, in, [&](ScopeState&, PanelView&, Screen&) { ++swept; });
        l.Start();
        ASSERT_EQ(box.shown.size(), 1u) << c.what;
        EXPECT_EQ(box.shown[0].text, "Wave input device didn't open!");
        EXPECT_EQ(box.shown[0].title, "Ack!");
        EXPECT_EQ(box.shown[0].icon, MessageIcon::Warning);
        EXPECT_EQ(s->running, 0) << c.what;
        EXPECT_EQ(pv.Text28, kGreen) << c.what;
        EXPECT_FALSE(l.Capturing()) << c.what;
        EXPECT_EQ(swept, 0) << c.what;
        EXPECT_EQ(in.calls, c.calls) << c.what;
    }
}

TEST_F(CaptureLoopTest, AChosenDeviceThatHasGoneOpensNothingElse) {
    input.devices = {"Default input", "USB microphone", "QM-7104 test signal"};
    s->deviceId = 1;
    // The device's name is kept in conf under "input"; after the removal, number 1 names a
    // different device.
    s->conf.SetString("input", "USB microphone");
    input.Remove("USB microphone");  // the test signal now has number 1
    loop.Start();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Wave input device didn't open!");
    // The kept name matches no device, so nothing is opened, not even the device now at number 1,
    // and deviceId keeps its old value.
    EXPECT_TRUE(input.calls.empty());
    EXPECT_EQ(s->running, 0);
    EXPECT_EQ(s->deviceId, 1);

    // Plugged in again behind another device: it is found under its new number.
    input.devices = {"Default input", "HDMI", "USB microphone", "QM-7104 test signal"};
    loop.Start();
    // Start looks the kept name up again and stores the number it found.
    EXPECT_THAT(input.calls, ElementsAre("open 2", "start", "add 32768"));
    EXPECT_EQ(s->deviceId, 2);
}

TEST_F(CaptureLoopTest, StalledDeviceReturnsToTheStoppedState) {
    loop.OnStalled();  // harmless while stopped
    EXPECT_TRUE(sweeps.empty());

    loop.Start();
    // A stall while capturing closes the device, clears running, turns the lamp off, draws one
    // final sweep and shows a warning.
    loop.OnStalled();
    EXPECT_FALSE(loop.Capturing());
    EXPECT_FALSE(input.IsOpen());
    EXPECT_EQ(s->running, 0);
    EXPECT_EQ(panel.Text28, kLampOff);
    ASSERT_EQ(sweeps.size(), 1u);
    EXPECT_EQ(sweeps[0].running, 0);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
              "The sound input stopped delivering data. Capture has been stopped.");
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Warning);
}

TEST_F(CaptureLoopTest, StartWhileCapturingDoesNothing) {
    loop.Start();
    std::vector<std::string> before = input.calls;
    loop.Start();
    // A second Start makes no calls and shows no message; the first buffer is still the one
    // queued.
    EXPECT_EQ(input.calls, before);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(input.Complete(6));
    EXPECT_TRUE(loop.OnBufferDone());
}

TEST_F(CaptureLoopTest, DestroyingTheLoopClosesAnOpenDevice) {
    {
        CaptureLoop other(*s, panel, screen, messages, input,
                          [](ScopeState&, PanelView&, Screen&) {});
        // other shares the fixture's fake input; the fixture's own loop never started, so only
        // other has the device open.
        other.Start();
        ASSERT_TRUE(input.IsOpen());
    }
    // Leaving the scope runs other's destructor, which closes the device.
    EXPECT_FALSE(input.IsOpen());
    EXPECT_EQ(input.calls.back(), "close");
}

TEST(CaptureBytes, StaysInsideTheSampleArrayInWholeFrames) {
    struct Case {
        int32_t bufferBytes;
        int32_t expected;
    };
    // Sizes are cut to a multiple of 4 bytes, one stereo frame (16386 becomes 16384), capped at
    // 65600 (16400 frames), and raised to 4 when zero or negative.
    const Case cases[] = {{16384, 16384},  {32768, 32768}, {65600, 65600}, {65602, 65600},
                          {100000, 65600}, {16386, 16384}, {0, 4},         {-8, 4}};
    for (const Case& c : cases)
        EXPECT_EQ(CaptureLoop::CaptureBytes(c.bufferBytes), c.expected) << c.bufferBytes;
}

TEST(InputDeviceNames, ListsEveryDeviceByNumberAndWhole) {
    FakeSoundInput in;
    // The second name is well over 31 characters and must come back uncut, in device order.
    in.devices = {"Line in", "A microphone with a name well over thirty-one characters", "x"};
    EXPECT_THAT(InputDeviceNames(in), ElementsAre("Line in",
                                                  "A microphone with a name well over "
                                                  "thirty-one characters",
                                                  "x"));
}

}  // namespace
