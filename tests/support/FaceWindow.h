#pragma once
// The fixture of the window tests: the real face window on a fake sound input, with a settings
// folder of its own (a first start), shown and exposed; and presses on the face's controls where
// a user presses them, in the middle of their click areas.
#include <gtest/gtest.h>

#include <QPoint>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <memory>
#include <string_view>

#include "app/face/Scopeform.h"
#include "app/program/Program.h"
#include "panel/FaceLayout.h"
#include "support/FakeSoundInput.h"

class FaceWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(config.isValid());
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        auto owned = std::make_unique<FakeSoundInput>();
        input = owned.get();
        window = std::make_unique<Program>(std::move(owned));
        window->Start();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window->face()));
    }
    void TearDown() override { window.reset(); }

    void PressAt(std::string_view control, Qt::MouseButton button = Qt::LeftButton) {
        const PixelRect r = ToPixels(WindowRect(*FindFaceControl(control)));
        QTest::mouseClick(window->face().windowHandle(), button, {},
                          QPoint(int(r.centerX()), int(r.centerY())));
    }

    QTemporaryDir config;
    FakeSoundInput* input = nullptr;
    std::unique_ptr<Program> window;
};
