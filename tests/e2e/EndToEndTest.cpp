// The real program on a real X server of its own: switched off with its painted Off button,
// clicked where a user would click, it ends and leaves the settings file of a first start.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <optional>

#include "support/EndToEnd.h"

namespace {

TEST(EndToEnd, OffButtonEndsTheProgramAndWritesTheSettingsOfAFirstStart) {
    // An X server of its own, so that other end-to-end tests running at the same time cannot
    // take its clicks.
    e2e::PrivateDisplay display;
    if (display.name().isEmpty()) GTEST_SKIP() << "needs Xvfb";
    if (!e2e::RunTool(display.name(), "xdotool", {"version"})) GTEST_SKIP() << "needs xdotool";

    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    e2e::Program program(QM_EXECUTABLE, display.name(), config.path());
    ASSERT_FALSE(program.window.isEmpty()) << "the window did not appear";

    // The middle of the Off button's click area, from the face's own table.
    const QPoint off = e2e::FaceMiddle("Label44");
    EXPECT_EQ(off.x(), int((10800 + 735 / 2) / 15));
    ASSERT_TRUE(program.SwitchOff()) << "the program did not end";
    EXPECT_EQ(program.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.process.exitCode(), 0);

    QFile written(config.filePath("qm7104/tamrikinit"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    QFile expected(QM_TEST_DATA_DIR "/tamrikinit-first-start");
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), expected.readAll());
}

}  // namespace
