// The network analyzer on the face: its settings go to qm7104.conf with the other windows', and
// an analyzer made over that file starts where this one was left.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "app/instruments/bode/BodeWindow.h"
#include "app/face/Scopeform.h"
#include "app/program/Program.h"
#include "support/FakeSoundInput.h"

namespace {

class BodeFaceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(config.isValid());
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    }
    std::unique_ptr<Program> Open() {
        auto face = std::make_unique<Program>(std::make_unique<FakeSoundInput>());
        face->Start();
        return face;
    }
    QTemporaryDir config;
};

TEST_F(BodeFaceTest, SettingsGoToTheSecondSettingsFile) {
    auto face = Open();
    ASSERT_TRUE(face->instruments().OpenWindow("BODE"));
    QWidget* w = face->instruments().window("BODE");
    ASSERT_NE(w, nullptr);
    auto* points = w->findChild<QLineEdit*>("bodePoints");
    points->setText("7");
    emit points->editingFinished();
    EXPECT_EQ(face->state().conf.Get("bode.points"), "7");
    EXPECT_EQ(face->state().conf.Get("bode.mode"), "REFerence");
    // A new analyzer over the same settings starts where this one was left.
    face->state().conf.SetString("bode.level", "-20");
    face->bode().ReadConf();
    EXPECT_EQ(face->bode().host().analyzer().settings.pointsPerDecade, 7);
    EXPECT_EQ(face->bode().host().analyzer().settings.levelDbfs, -20.0);
}

}  // namespace
