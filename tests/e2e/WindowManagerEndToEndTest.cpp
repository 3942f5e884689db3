// The real program under a real window manager (openbox on an X server of its own), closed as a
// user closes windows there: the window manager's close on the Help window leaves the face
// running; its close on the face ends the program with the settings saved. The face is an
// ordinary window with the program's icon, so a taskbar lists it.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cstdlib>

#include "support/EndToEnd.h"
#include "support/WindowManager.h"

namespace {

// The first picture of a window's icon (_NET_WM_ICON: width, height, then ARGB pixels).
QImage WindowIcon(const QString& window, const QString& display) {
    const QString text =
        e2e::RunTool(display, "xprop", {"-id", window, "-notype", "32c", "_NET_WM_ICON"})
            .value_or("");
    const QStringList values = text.section('=', 1).split(',');
    if (values.size() < 2) return {};
    const int width = values[0].trimmed().toInt();
    const int height = values[1].trimmed().toInt();
    if (width <= 0 || height <= 0 || values.size() < 2 + width * height) return {};
    QImage image(width, height, QImage::Format_ARGB32);
    for (int i = 0; i < width * height; ++i)
        image.setPixel(i % width, i / width, values[2 + i].trimmed().toUInt());
    return image;
}

// Equal but for the rounding of colours under partial transparency (the icon travels
// premultiplied).
bool SamePicture(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.isNull()) return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (std::abs(qAlpha(p) - qAlpha(q)) > 1) return false;
            if (qAlpha(q) < 64) continue;
            if (std::abs(qRed(p) - qRed(q)) > 3 || std::abs(qGreen(p) - qGreen(q)) > 3 ||
                std::abs(qBlue(p) - qBlue(q)) > 3)
                return false;
        }
    return true;
}

bool WindowGone(const QString& display, const QString& title) {
    for (int i = 0; i < 50; ++i) {
        if (!e2e::RunTool(display, "xdotool", {"search", "--onlyvisible", "--name", title}))
            return true;
        QThread::msleep(100);
    }
    return false;
}

TEST(WindowManagerEndToEnd, ClosingHelpLeavesTheFaceAndClosingTheFaceSavesTheSettings) {
    e2e::PrivateDisplay display;
    if (display.name().isEmpty()) GTEST_SKIP() << "needs Xvfb";
    if (!e2e::RunTool(display.name(), "xdotool", {"version"})) GTEST_SKIP() << "needs xdotool";
    e2e::WindowManager wm(display.name());
    if (!wm.running()) GTEST_SKIP() << "needs openbox";

    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    e2e::Program program(QM_EXECUTABLE, display.name(), config.path());
    ASSERT_FALSE(program.window.isEmpty()) << "the window did not appear";

    // An ordinary window with the program's icon: what a taskbar lists.
    const QString type =
        program.Tool("xprop", {"-id", program.window, "_NET_WM_WINDOW_TYPE"}).value_or("");
    EXPECT_TRUE(type.contains("_NET_WM_WINDOW_TYPE_NORMAL")) << type.toStdString();
    const QImage icon = WindowIcon(program.window, display.name());
    const QImage ours = QImage(QM_TEST_DATA_DIR "/../../data/icons/qm7104-48.png")
                            .convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(ours.isNull());
    EXPECT_TRUE(SamePicture(icon, ours)) << "the window's icon is not the program's";
    EXPECT_EQ(type.indexOf("_NET_WM_WINDOW_TYPE_UTILITY"), -1) << type.toStdString();
    const QString state =
        program.Tool("xprop", {"-id", program.window, "_NET_WM_STATE"}).value_or("");
    EXPECT_FALSE(state.contains("SKIP_TASKBAR")) << state.toStdString();

    // The face's Help button shows the panel guide; the window manager closes it.
    QString help;
    for (int attempt = 0; attempt < 5 && help.isEmpty(); ++attempt) {
        program.Click(e2e::FaceMiddle("Label45"));
        help = e2e::WaitForWindow(display.name(), "^Help$");
    }
    ASSERT_FALSE(help.isEmpty()) << "Help did not open";
    wm.Close(help);
    EXPECT_TRUE(WindowGone(display.name(), "^Help$")) << "Help did not close";
    EXPECT_FALSE(program.process.waitForFinished(1000)) << "closing Help ended the program";
    EXPECT_FALSE(e2e::WaitForWindow(display.name(), "^QM-7104$").isEmpty());

    // The window manager's close on the face switches off as Off does.
    const QString settings = config.filePath("qm7104/tamrikinit");
    ASSERT_FALSE(QFile::exists(settings));
    for (int attempt = 0; attempt < 5 && program.process.state() != QProcess::NotRunning;
         ++attempt) {
        wm.Close(program.window);
        program.process.waitForFinished(2000);
    }
    ASSERT_EQ(program.process.state(), QProcess::NotRunning) << "closing the face did not end it";
    EXPECT_EQ(program.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.process.exitCode(), 0);
    EXPECT_TRUE(QFile::exists(config.filePath("qm7104/qm7104.conf")));
    QFile written(settings);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << "the settings were not saved";
    QFile expected(QM_TEST_DATA_DIR "/tamrikinit-first-start");
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), expected.readAll());
}

}  // namespace
