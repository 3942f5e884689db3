// The real program on a real X server, worked as a user works it: capture the test signal, store
// it in S1, stop, recall it in yellow, save it through the file dialog under a typed name, switch
// off; start again, load the file back in yellow, and try a damaged file, which brings a message
// and leaves the screen as it was.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>

#include "support/EndToEnd.h"

namespace {

// The scope screen as the window shows it.
QImage Screen(e2e::Program& program) {
    const PixelRect r = ToPixels(WindowRect(*FindFaceControl("Picture1")));
    return program.Screenshot().copy(int(r.x), int(r.y), int(r.width), int(r.height));
}

int Yellow(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            n += qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) < 80;
        }
    return n;
}

// The face takes the focus back after a message, so the title's text caret may blink in either
// picture: besides that one column in the title's rows, nothing may differ.
bool SameBesideTheTitleCaret(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return false;
    int column = -1;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) == b.pixel(x, y)) continue;
            if (y >= 20 || (column >= 0 && column != x)) return false;
            column = x;
        }
    return true;
}

TEST(DisplayStorageEndToEnd, StoreRecallSaveSwitchOffLoadAndRefuseADamagedFile) {
    e2e::PrivateDisplay display;
    const QString x = display.name();
    if (const std::string missing = e2e::WhatIsMissing(display); !missing.empty())
        GTEST_SKIP() << missing;

    // Settings that choose the built-in test signal, listed before the built-in card's inputs.
    QTemporaryDir config, files;
    ASSERT_TRUE(config.isValid() && files.isValid());
    ASSERT_FALSE(e2e::ChooseTheTestSignal(config.path()).isEmpty());
    const QString saved = files.filePath("captured");

    {
        e2e::Program program(QM_EXECUTABLE, x, config.path());
        ASSERT_FALSE(program.window.isEmpty()) << "the window did not appear";
        program.Click(e2e::FaceMiddle("Label1"));  // Start
        QThread::msleep(1000);
        program.Click(e2e::FaceMiddle("Label15"));  // S1
        program.Click(e2e::FaceMiddle("Label4"));   // Stop
        QThread::msleep(300);
        EXPECT_EQ(Yellow(Screen(program)), 0);
        program.Click(e2e::FaceMiddle("Label16"));  // R1
        QThread::msleep(300);
        EXPECT_GT(Yellow(Screen(program)), 200) << "the recalled trace is not yellow";

        program.Click(e2e::FaceMiddle("Label47"));  // Save: the dialog
        const QString dialog = program.Over();
        ASSERT_FALSE(dialog.isEmpty()) << "no save dialog";
        program.TypeInto(dialog, saved);
        ASSERT_TRUE(e2e::WaitForFile(saved)) << "nothing saved";
        ASSERT_TRUE(e2e::WaitFor([&] { return program.Windows().size() == 1; }, 3000));
        ASSERT_TRUE(program.SwitchOff()) << "the program did not end";
        EXPECT_EQ(program.process.exitCode(), 0);
    }
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readLine() == "16384\r\n");

    const QString damaged = files.filePath("damaged.odf");
    QFile bad(damaged);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("16384\r\n12\r\nnoise\r\n");
    bad.close();

    e2e::Program program(QM_EXECUTABLE, x, config.path());
    ASSERT_FALSE(program.window.isEmpty());
    EXPECT_EQ(Yellow(Screen(program)), 0);
    program.Click(e2e::FaceMiddle("Label46"));  // Load
    QString dialog = program.Over();
    ASSERT_FALSE(dialog.isEmpty()) << "no open dialog";
    program.TypeInto(dialog, saved);
    ASSERT_TRUE(e2e::WaitFor([&] { return program.Windows().size() == 1; }, 3000))
        << "a message came";
    QThread::msleep(300);
    const QImage loaded = Screen(program);
    EXPECT_GT(Yellow(loaded), 200) << "the loaded trace is not yellow";

    program.Click(e2e::FaceMiddle("Label46"));
    dialog = program.Over();
    ASSERT_FALSE(dialog.isEmpty());
    program.TypeInto(dialog, damaged);
    QThread::msleep(500);
    const QString message = program.Over();
    ASSERT_FALSE(message.isEmpty()) << "no message for the damaged file";
    EXPECT_EQ(program.Tool("xdotool", {"getwindowname", message}).value_or(QString()), "QM-7104");
    program.PressReturn(message);
    ASSERT_TRUE(e2e::WaitFor([&] { return program.Windows().size() == 1; }, 3000));
    QThread::msleep(300);
    EXPECT_TRUE(SameBesideTheTitleCaret(Screen(program), loaded))
        << "the damaged file changed the screen";
    EXPECT_TRUE(program.SwitchOff());
}

}  // namespace
