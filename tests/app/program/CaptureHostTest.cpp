#include "app/program/CaptureHost.h"

#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <thread>

#include "platform/audio/SystemSoundInput.h"
#include "support/FakeAudioSystem.h"
#include "support/FakeMessageBox.h"
#include "support/FakeSoundInput.h"
#include "support/RecordingSurface.h"

namespace {

class CaptureHostTest : public ::testing::Test {
  protected:
    CaptureHostTest() {
        s->bufferBytes = 16384;
        s->zoom = 4;
    }

    std::unique_ptr<ScopeState> s = MakeScopeState();
    PanelView panel;
    RecordingSurface picture1, picture3;
    Screen screen{picture1, picture3};
    FakeMessageBox messages;
};

TEST_F(CaptureHostTest, BufferDoneOnTheDeviceThreadIsSweptOnTheUiThread) {
    auto owned = std::make_unique<FakeSoundInput>();
    FakeSoundInput& input = *owned;
    CaptureHost host(*s, panel, screen, messages, std::move(owned));
    QSignalSpy swept(&host, &CaptureHost::swept);

    host.Start();
    ASSERT_TRUE(host.Capturing());
    EXPECT_EQ(swept.count(), 0);
    std::thread device([&] { input.Complete(321); });
    device.join();
    // Nothing is touched before the UI thread runs the queued report.
    EXPECT_EQ(s->samples[0], 0);
    ASSERT_TRUE(swept.wait(1000));
    EXPECT_EQ(swept.count(), 1);
    EXPECT_EQ(s->samples[0], 321);
    EXPECT_EQ(s->samples[8191], 321);
    EXPECT_EQ(s->samples[8192], 0);
    EXPECT_EQ(input.queuedBytes.size(), 2u);

    host.Stop();
    EXPECT_EQ(swept.count(), 2);  // the final sweep
    EXPECT_FALSE(input.IsOpen());
    EXPECT_EQ(panel.Text28, kLampOff);
}

TEST_F(CaptureHostTest, ACountChangedByACommandReachesTheVeryNextBuffer) {
    auto owned = std::make_unique<FakeSoundInput>();
    FakeSoundInput& input = *owned;
    CaptureHost host(*s, panel, screen, messages, std::move(owned));
    QSignalSpy swept(&host, &CaptureHost::swept);
    host.Start();
    {
        // A buffer finishes at the old size while a command (a Load, a zoom step) changes the
        // count: it is dropped, and the buffer queued in its place has the new count.
        CaptureHost::CommandGuard guard(host);
        input.Complete(5);
        s->bufferBytes = 8000;
    }
    EXPECT_EQ(input.queuedBytes.back(), 8000);
    input.Complete(6);
    ASSERT_TRUE(swept.wait(1000));
    QTest::qWait(50);  // the stale report of the dropped buffer, if any, comes in meanwhile
    EXPECT_EQ(swept.count(), 1);
    EXPECT_EQ(s->samples[3999], 6);
    EXPECT_EQ(s->samples[4000], 0);  // nothing of the old-size buffer
    host.Stop();
}

TEST_F(CaptureHostTest, DeviceThatStopsDeliveringIsClosedAfterTwoSeconds) {
    auto owned = std::make_unique<FakeSoundInput>();
    FakeSoundInput& input = *owned;
    CaptureHost host(*s, panel, screen, messages, std::move(owned));
    QSignalSpy swept(&host, &CaptureHost::swept);

    host.Start();
    ASSERT_TRUE(input.Complete(7));
    ASSERT_TRUE(swept.wait(1000));
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(swept.wait(4000));  // the final sweep of the stop
    EXPECT_GE(clock.elapsed(), 1900);
    EXPECT_FALSE(host.Capturing());
    EXPECT_FALSE(input.IsOpen());
    EXPECT_EQ(s->running, 0);
    EXPECT_EQ(panel.Text28, kLampOff);
    EXPECT_EQ(messages.shown.size(), 1u);
}

// A stream that has just opened may be slow to its first buffer (a sound server whose sink was
// idle starts at its longest latency); later buffers get the usual time, and a device that never
// delivers is still closed.
TEST_F(CaptureHostTest, AFirstBufferMayBeLateButNeverMissing) {
    auto owned = std::make_unique<FakeSoundInput>();
    FakeSoundInput& input = *owned;
    CaptureHost host(*s, panel, screen, messages, std::move(owned));
    host.setStallMilliseconds(200);
    QSignalSpy swept(&host, &CaptureHost::swept);

    host.Start();
    QTest::qWait(400);  // twice the running allowance, within the first buffer's
    EXPECT_TRUE(host.Capturing());
    EXPECT_TRUE(messages.shown.empty());
    ASSERT_TRUE(input.Complete(3));
    ASSERT_TRUE(swept.wait(1000));
    QTest::qWait(400);  // now a running stream: late is a stall
    EXPECT_FALSE(host.Capturing());
    EXPECT_EQ(messages.shown.size(), 1u);

    // Started afresh, a device that never delivers is closed after the first buffer's allowance.
    QElapsedTimer clock;
    clock.start();
    host.Start();
    ASSERT_TRUE(host.Capturing());
    while (host.Capturing() && clock.elapsed() < 3000) QTest::qWait(20);
    EXPECT_FALSE(host.Capturing());
    EXPECT_GE(clock.elapsed(), CaptureHost::kFirstBufferFactor * 200 - 50);
    EXPECT_EQ(messages.shown.size(), 2u);
}

TEST_F(CaptureHostTest, CapturesTheBuiltInTestSignalAndClosesCleanlyWhileCapturing) {
    QElapsedTimer clock;
    {
        CaptureHost host(*s, panel, screen, messages);
        std::vector<std::string> names = host.InputDeviceNames();
        ASSERT_GE(names.size(), 4u);
        // The test signal, then the built-in card's three inputs.
        EXPECT_EQ(names[names.size() - 4], "QM-7104 test signal");
        EXPECT_EQ(names.back(), "QM-7104 test device");
        s->deviceId = static_cast<int32_t>(names.size()) - 4;
        QSignalSpy swept(&host, &CaptureHost::swept);
        host.Start();
        ASSERT_TRUE(messages.shown.empty());
        ASSERT_EQ(s->running, 1);
        while (swept.count() < 3) ASSERT_TRUE(swept.wait(1000));
        int16_t leftPeak = 0, rightPeak = 0;
        for (int i = 0; i < 8192; i += 2) {
            leftPeak = std::max(leftPeak, s->samples[i]);
            rightPeak = std::max(rightPeak, s->samples[i + 1]);
        }
        EXPECT_NEAR(leftPeak, 3277, 70);
        EXPECT_NEAR(rightPeak, 1638, 70);
        EXPECT_TRUE(host.Capturing());
        clock.start();
        // The window closes while capturing: the host goes with it and joins the thread.
    }
    EXPECT_LT(clock.elapsed(), 500);
}

// A device that fails half way through a buffer and then hangs in its driver: the stall guard
// stops the capture and says so, and neither it nor Stop waits on the driver.
TEST_F(CaptureHostTest, FailedDeviceStuckInItsDriverNeverHangsTheWindow) {
    auto gate = std::make_shared<CloseGate>();
    {
        auto system = std::make_unique<FakeAudioSystem>();
        FakeAudioSystem& fake = *system;
        fake.server = ServerSources{"in", {{"in", "Line in", false}}};
        fake.blockClose = gate;
        CaptureHost host(*s, panel, screen, messages,
                         std::make_unique<SystemSoundInput>(std::move(system)));
        host.setStallMilliseconds(300);
        s->deviceId = 1;

        host.Start();
        ASSERT_TRUE(host.Capturing());
        std::vector<int16_t> half(4096, 9);
        std::thread([&] { fake.lastDevice->buffer.write(half.data(), half.size()); }).join();
        QElapsedTimer clock;
        clock.start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !host.Capturing(); }, 3000));
        EXPECT_LT(clock.elapsed(), 300 + 1000);  // generous: the stall time and a close
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text,
                  "The sound input stopped delivering data. Capture has been stopped.");
        EXPECT_EQ(panel.Text28, kLampOff);
        EXPECT_EQ(s->samples[0], 0);  // the half buffer was never swept

        // Started again, the new device hangs the same way; Stop returns all the same.
        host.Start();
        ASSERT_TRUE(host.Capturing());
        clock.restart();
        host.Stop();
        EXPECT_LT(clock.elapsed(), 500);
        EXPECT_EQ(s->running, 0);
    }
    gate->ReleaseAndDrain();
}

}  // namespace
