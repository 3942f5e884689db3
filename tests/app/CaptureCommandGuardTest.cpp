// A command, and any modal dialog it opens, runs while no sweep does: a buffer that the device
// finishes meanwhile waits for the command to end, and a long dialog is no stalled device.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <thread>

#include "app/program/CaptureHost.h"
#include "app/face/Scopeform.h"
#include "app/program/Program.h"
#include "panel/FaceLayout.h"
#include "support/FakeMessageBox.h"
#include "support/FakeSoundInput.h"
#include "support/RecordingSurface.h"

namespace {

// Runs a nested event loop, as a modal dialog does.
void NestedLoop(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

class CommandGuardTest : public ::testing::Test {
  protected:
    CommandGuardTest() {
        s->bufferBytes = 16384;
        auto owned = std::make_unique<FakeSoundInput>();
        input = owned.get();
        host = std::make_unique<CaptureHost>(*s, panel, screen, messages, std::move(owned));
    }

    std::unique_ptr<ScopeState> s = MakeScopeState();
    PanelView panel;
    RecordingSurface picture1, picture3;
    Screen screen{picture1, picture3};
    FakeMessageBox messages;
    FakeSoundInput* input = nullptr;
    std::unique_ptr<CaptureHost> host;
};

TEST_F(CommandGuardTest, BufferDoneDuringNestedCommandsIsSweptOnceWhenTheOuterOneEnds) {
    QSignalSpy swept(host.get(), &CaptureHost::swept);
    host->Start();
    {
        CaptureHost::CommandGuard outer(*host);
        std::thread([&] { input->Complete(77); }).join();
        NestedLoop(50);
        {
            CaptureHost::CommandGuard inner(*host);
            NestedLoop(20);
        }
        NestedLoop(50);  // the inner command's end must not let it through
        EXPECT_EQ(swept.count(), 0);
        EXPECT_EQ(s->samples[0], 0);
        EXPECT_EQ(input->queuedBytes.size(), 1u);
    }
    EXPECT_EQ(swept.count(), 0);  // not inside the handler that is still returning
    ASSERT_TRUE(swept.wait(1000));
    NestedLoop(50);
    EXPECT_EQ(swept.count(), 1);
    EXPECT_EQ(s->samples[0], 77);
    EXPECT_EQ(input->queuedBytes.size(), 2u);  // capture resumed
    EXPECT_TRUE(host->Capturing());
}

TEST_F(CommandGuardTest, LongDialogIsNoStallButASilentDeviceStillIs) {
    host->setStallMilliseconds(150);
    QSignalSpy swept(host.get(), &CaptureHost::swept);
    host->Start();
    {
        CaptureHost::CommandGuard guard(*host);
        input->Complete(5);
        NestedLoop(500);  // well past the stall time
    }
    ASSERT_TRUE(swept.wait(1000));
    EXPECT_TRUE(host->Capturing());
    EXPECT_TRUE(messages.shown.empty());

    // The next buffer never comes; a command running over the stall time does not hide it.
    {
        CaptureHost::CommandGuard guard(*host);
        NestedLoop(300);
        EXPECT_TRUE(host->Capturing());
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return !host->Capturing(); }, 1000));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
              "The sound input stopped delivering data. Capture has been stopped.");
}

TEST_F(CommandGuardTest, StalledDeviceShowsTheStoppedStateBeforeTheMessage) {
    host->setStallMilliseconds(100);
    size_t messagesAtFinalSweep = 99;
    Color lampAtFinalSweep = kLampOn;
    QObject::connect(host.get(), &CaptureHost::swept, [&] {
        messagesAtFinalSweep = messages.shown.size();
        lampAtFinalSweep = panel.Text28;
    });
    host->Start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !messages.shown.empty(); }, 2000));
    EXPECT_EQ(messagesAtFinalSweep, 0u);
    EXPECT_EQ(lampAtFinalSweep, kLampOff);
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Warning);
    EXPECT_FALSE(input->IsOpen());
    EXPECT_EQ(s->running, 0);
}

// The window's own handlers hold the guard: Off while capturing opens a modal box, and the
// buffer that finishes while it is up is swept only after the box is closed.
TEST(ScopeformCommandGuard, BufferWaitsWhileACommandsMessageBoxIsOpen) {
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    auto owned = std::make_unique<FakeSoundInput>();
    FakeSoundInput* input = owned.get();
    Program window(std::move(owned));
    window.Start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window.face()));
    auto clickAt = [&](std::string_view control) {
        const PixelRect r = ToPixels(WindowRect(*FindFaceControl(control)));
        QTest::mouseClick(window.face().windowHandle(), Qt::LeftButton, {},
                          QPoint(int(r.centerX()), int(r.centerY())));
    };
    clickAt("Label1");  // Start
    ASSERT_TRUE(input->IsOpen());
    QSignalSpy swept(&window.capture(), &CaptureHost::swept);

    int sweptWhileOpen = -1;
    QTimer::singleShot(0, [&] {
        input->Complete(1234);
        NestedLoop(100);
        sweptWhileOpen = swept.count();
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->accept();
    });
    clickAt("Label44");  // Off while capturing: "Press STOP before exiting."
    EXPECT_EQ(sweptWhileOpen, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return swept.count() > 0; }, 1000));
    NestedLoop(50);
    EXPECT_EQ(swept.count(), 1);
    EXPECT_EQ(window.state().samples[0], 1234);
    clickAt("Label4");  // Stop
}

}  // namespace
