// The instrument windows as a desktop shows them: the real program under openbox with a panel
// reserving part of the screen, at 1920 x 1080 and 1280 x 1024. Each window opened by its
// shortcut lies wholly inside the area the panel leaves, none on the spot of another, none (on
// the wide screen) over the face's centre; after an export dialog, saved or cancelled, the
// instrument that opened it is the active window and the file carries its extension; a place
// kept from a larger screen comes back on this one.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/program/InstrumentRegistry.h"
#include "support/EndToEnd.h"
#include "support/WindowManager.h"

namespace {

struct Screen {
    int width;
    int height;
    bool panelOnTop;
};

class WindowPlacementEndToEnd : public ::testing::TestWithParam<Screen> {};

// A window whose title is the instrument's, "QM-7104 — <caption>" (the dash matched as any
// characters: the tools may read the title in the C locale).
QString TitlePattern(const QString& caption) {
    return "^QM-7104 .+ " + caption + "$";
}

QString ActiveWindow(e2e::Program& program) {
    return program.Tool("xdotool", {"getactivewindow"}).value_or("");
}

bool BecomesActive(e2e::Program& program, const QString& window) {
    return e2e::WaitFor([&] { return ActiveWindow(program) == window; }, 5000);
}

TEST_P(WindowPlacementEndToEnd, WindowsOpenBesideTheFaceInsideTheFreeAreaAndDialogsGiveBackFocus) {
    const Screen screen = GetParam();
    e2e::PrivateDisplay display(QString("%1x%2x24").arg(screen.width).arg(screen.height));
    if (display.name().isEmpty()) GTEST_SKIP() << "needs Xvfb";
    if (!e2e::RunTool(display.name(), "xdotool", {"version"})) GTEST_SKIP() << "needs xdotool";
    e2e::WindowManager wm(display.name());
    if (!wm.running()) GTEST_SKIP() << "needs openbox";
    e2e::Panel panel(display.name(), screen.width, screen.height, 40, screen.panelOnTop);
    ASSERT_TRUE(panel.running()) << "the panel reserved no space";
    const QRect free = e2e::Panel::WorkArea(display.name());

    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    e2e::Program program(QM_EXECUTABLE, display.name(), config.path());
    ASSERT_FALSE(program.window.isEmpty()) << "the face did not appear";
    const QRect face = e2e::FrameOf(display.name(), program.window);
    const QPoint faceCentre = face.center();

    std::vector<QRect> frames;
    QString spectrum;
    for (const InstrumentRow& row : ProgramInstruments()) {
        program.Tool("xdotool", {"windowactivate", "--sync", program.window});
        program.Tool("xdotool", {"key", "--clearmodifiers", row.shortcut.toString().toLower()});
        const QString window = e2e::WaitForWindow(display.name(), TitlePattern(row.caption));
        ASSERT_FALSE(window.isEmpty()) << row.caption.toStdString() << " did not open";
        QThread::msleep(300);  // framed and placed
        const QRect frame = e2e::FrameOf(display.name(), window);
        const std::string where = row.caption.toStdString() + " at " +
                                  std::to_string(frame.x()) + "," + std::to_string(frame.y()) +
                                  " " + std::to_string(frame.width()) + "x" +
                                  std::to_string(frame.height());
        EXPECT_TRUE(free.contains(frame)) << where << " is not inside the free area";
        if (screen.width >= 1920) {
            EXPECT_FALSE(frame.contains(faceCentre)) << where << " covers the face's centre";
        }
        for (const QRect& other : frames)
            EXPECT_NE(other.topLeft(), frame.topLeft()) << where << " lies on another window";
        frames.push_back(frame);
        if (row.name == "SPECtrum") spectrum = window;
    }

    // The spectrum's CSV export, cancelled and then saved under a name without its extension.
    ASSERT_FALSE(spectrum.isEmpty());
    QTemporaryDir files;
    const QString typed = QDir(files.path()).filePath("spectrum-export");
    for (const bool save : {false, true}) {
        program.Tool("xdotool", {"windowactivate", "--sync", spectrum});
        ASSERT_TRUE(BecomesActive(program, spectrum));
        program.Tool("xdotool", {"key", "--clearmodifiers", "alt+e"});
        const QString dialog = e2e::WaitForWindow(display.name(), "^Export spectrum$");
        ASSERT_FALSE(dialog.isEmpty()) << "the export dialog did not open";
        if (save) {
            program.TypeInto(dialog, typed);
        } else {
            program.Tool("xdotool", {"windowfocus", "--sync", dialog});
            program.Tool("xdotool", {"key", "Escape"});
        }
        EXPECT_TRUE(BecomesActive(program, spectrum))
            << (save ? "saved" : "cancelled") << ": the active window is "
            << ActiveWindow(program).toStdString() << ", not the spectrum's";
    }
    EXPECT_TRUE(e2e::WaitForFile(typed + ".csv")) << "the export has no .csv";
    EXPECT_FALSE(QFile::exists(typed));
}

INSTANTIATE_TEST_SUITE_P(Screens, WindowPlacementEndToEnd,
                         ::testing::Values(Screen{1920, 1080, false}, Screen{1280, 1024, true}));

TEST(WindowPlacementEndToEndRestore, AWindowKeptOnALargerScreenComesBackOnThisOne) {
    e2e::PrivateDisplay display("1280x1024x24");
    if (display.name().isEmpty()) GTEST_SKIP() << "needs Xvfb";
    if (!e2e::RunTool(display.name(), "xdotool", {"version"})) GTEST_SKIP() << "needs xdotool";
    e2e::WindowManager wm(display.name());
    if (!wm.running()) GTEST_SKIP() << "needs openbox";
    e2e::Panel panel(display.name(), 1280, 1024, 40, false);
    ASSERT_TRUE(panel.running());

    // Left open at the last Off in the lower right of a 1920 x 1080 screen.
    QTemporaryDir config;
    ASSERT_TRUE(QDir(config.path()).mkpath("qm7104"));
    QFile conf(config.filePath("qm7104/qm7104.conf"));
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    conf.write("measurement.open = true\nmeasurement.geometry = 1500,800,400,250\n");
    conf.close();
    e2e::Program program(QM_EXECUTABLE, display.name(), config.path());
    ASSERT_FALSE(program.window.isEmpty());
    const QString window = e2e::WaitForWindow(display.name(), TitlePattern("Measurements"));
    ASSERT_FALSE(window.isEmpty()) << "the measurements did not open again";
    QThread::msleep(300);
    const QRect frame = e2e::FrameOf(display.name(), window);
    EXPECT_TRUE(e2e::Panel::WorkArea(display.name()).contains(frame))
        << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
}

}  // namespace
