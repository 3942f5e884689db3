#pragma once
// The fixture of the window tests: the real program (Program, its face and everything beside it)
// on a fake sound input, with a settings folder of its own (a first start unless a test writes
// settings before it opens the face), shown and exposed; and presses on the face's controls
// where a user presses them, in the middle of their click areas.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPoint>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/face/Scopeform.h"
#include "app/program/Program.h"
#include "panel/FaceLayout.h"
#include "support/FakeSoundInput.h"

// Lets posted events and deferred deletions of closed windows run before the next check.
inline void Settle() {
    QTest::qWait(1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class FaceWindowTest : public ::testing::Test {
  public:
    void SetUp() override {
        ASSERT_TRUE(config.isValid());
        // The tests never touch the user's own settings.
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        if (openAtSetUp) {
            ASSERT_NO_FATAL_FAILURE(Open());
        }
    }
    void TearDown() override { window.reset(); }

    // Opens the face as at a (re)start of the program, closing the one open: on a fake input
    // with these devices (its own list when empty), with the registry's instruments or others.
    void Open(std::vector<std::string> devices = {},
              std::vector<InstrumentRow> instruments = ProgramInstruments()) {
        window.reset();
        auto owned = std::make_unique<FakeSoundInput>();
        input = owned.get();
        if (!devices.empty()) input->devices = std::move(devices);
        window = std::make_unique<Program>(std::move(owned), std::move(instruments));
        window->Start();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window->face()));
    }

    static QPoint Middle(std::string_view control) {
        const FaceControl* c = FindFaceControl(control);
        EXPECT_NE(c, nullptr) << control;
        if (!c) return {};
        const PixelRect r = ToPixels(WindowRect(*c));
        return QPoint(int(r.centerX()), int(r.centerY()));
    }
    // A click where the user would click: the window finds the control under the pointer.
    void PressAt(std::string_view control, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(window->face().windowHandle(), button, {}, Middle(control));
    }

    // False in the constructor of a test that writes settings before it opens the face.
    bool openAtSetUp = true;
    QTemporaryDir config;
    FakeSoundInput* input = nullptr;
    std::unique_ptr<Program> window;
};
