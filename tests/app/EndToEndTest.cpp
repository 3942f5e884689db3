// The real program on a real X server (the test script runs everything under Xvfb): switched off
// with its painted Off button, clicked where a user would click, it ends and leaves the settings
// file of a first start.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <optional>

#include "panel/FaceLayout.h"

namespace {

// Runs a command; its standard output, or nothing when it fails.
std::optional<QString> RunTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

TEST(EndToEnd, OffButtonEndsTheProgramAndWritesTheSettingsOfAFirstStart) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs an X server (Xvfb)";
    if (!RunTool("xdotool", {"version"})) GTEST_SKIP() << "needs xdotool";

    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", config.path());
    env.insert("QT_QPA_PLATFORM", "xcb");  // the tests themselves run offscreen
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QM_EXECUTABLE, {});
    ASSERT_TRUE(program.waitForStarted(5000));

    QString window;
    for (int i = 0; i < 100 && window.isEmpty(); ++i) {
        window = RunTool("xdotool", {"search", "--onlyvisible", "--name", "^QM-7104$"})
                     .value_or(QString())
                     .split('\n')
                     .value(0);
        if (window.isEmpty()) QThread::msleep(100);
    }
    ASSERT_FALSE(window.isEmpty()) << "the window did not appear";
    QThread::msleep(300);  // let it finish its start-up sweep

    // The middle of the Off button's click area, from the face's own table.
    const PixelRect off = ToPixels(WindowRect(*FindFaceControl("Label44")));
    EXPECT_EQ(off.centerX(), (10800 + 735 / 2.0) / 15);
    // On a busy machine the first click can arrive before the window takes input; pressing Off
    // again is harmless, so keep pressing for a while as an impatient user would.
    bool ended = false;
    for (int attempt = 0; attempt < 10 && !ended; ++attempt) {
        RunTool("xdotool", {"mousemove", "--window", window, QString::number(int(off.centerX())),
                            QString::number(int(off.centerY())), "click", "1"});
        ended = program.waitForFinished(2000);
    }
    ASSERT_TRUE(ended) << "the program did not end";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);

    QFile written(config.filePath("qm7104/tamrikinit"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    QFile expected(QM_TEST_DATA_DIR "/tamrikinit-first-start");
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), expected.readAll());
}

}  // namespace
