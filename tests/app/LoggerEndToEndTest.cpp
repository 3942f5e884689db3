// The data logger in the real program on a real X server, driven as a user drives it: capture the
// built-in test signal, open the logger with the right button on Save, type a set-up, log for
// five seconds, save the log and export it through the file dialog, switch off; start again, load
// the log, and find the graph and the whole log back.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>

#include "app/face/LoggerPanel.h"
#include "support/EndToEnd.h"

namespace {

// A control of the logger panel by its rectangle in twips inside the panel.
QPoint Panel(int left, int top, int width, int height) {
    return QPoint((LoggerPanel::kLeft + left + width / 2) / kTwipsPerPixel,
                  (LoggerPanel::kTop + top + height / 2) / kTwipsPerPixel);
}

// Presses a button that opens the file dialog and types the path into it.
bool ChooseFile(e2e::Program& program, QPoint button, const QString& path) {
    program.Click(button);
    const QString dialog = program.Over();
    if (dialog.isEmpty()) return false;
    program.TypeInto(dialog, path);
    return true;
}

// Green pixels in the upper half of the logger graph.
int GreenInGraphTop(e2e::Program& program) {
    const QImage image = program.Screenshot();
    if (image.isNull()) return -1;
    const QPoint origin = Panel(480, 1500, 0, 0);
    int n = 0;
    for (int y = origin.y(); y < origin.y() + 3615 / 2 / kTwipsPerPixel; ++y)
        for (int x = origin.x(); x < origin.x() + 5655 / kTwipsPerPixel; ++x)
            if (image.pixel(x, y) == qRgb(0, 255, 0)) ++n;
    return n;
}

TEST(LoggerEndToEnd, LogSaveExportSwitchOffStartAgainAndLoad) {
    e2e::PrivateDisplay display;
    const QString x = display.name();
    if (const std::string missing = e2e::WhatIsMissing(display); !missing.empty())
        GTEST_SKIP() << missing;

    QTemporaryDir config, files;
    ASSERT_TRUE(config.isValid() && files.isValid());
    ASSERT_FALSE(e2e::ChooseTheTestSignal(config.path()).isEmpty());
    const QString log = files.filePath("run.log");
    const QString csv = files.filePath("run.csv");
    const QString again = files.filePath("again.log");
    // Panel controls (twips inside Frame2).
    const QPoint check1 = Panel(3240, 1080, 840, 285), check2 = Panel(4140, 1080, 900, 285);
    const QPoint text31 = Panel(1950, 690, 600, 285), text35 = Panel(2070, 1080, 1020, 285);
    const QPoint text34 = Panel(4080, 5235, 630, 285);
    const QPoint start = Panel(6240, 2250, 1095, 375);
    const QPoint save = Panel(4560, 285, 735, 315), load = Panel(5355, 285, 735, 315);
    const QPoint exportCsv = Panel(4560, 675, 735, 315);

    {
        e2e::Program first(QM_EXECUTABLE, x, config.path());
        ASSERT_FALSE(first.window.isEmpty()) << "the window did not appear";
        first.Click(e2e::FaceMiddle("Label1"));      // capture the test signal
        first.Click(e2e::FaceMiddle("Label47"), 3);  // right button on Save: the logger
        first.Click(check1);                         // a first start has both channels cleared
        first.Click(check2);
        first.Enter(text31, "1");
        first.Enter(text35, "00:00:05");
        first.Enter(text34, "5");  // the graph's width: the few samples fill it
        // No scale typed: on this first start the first sample sets one around the levels
        // (the test signal reads about 76 and 70 dBr).
        first.Click(start);
        QThread::msleep(7000);  // the ticks of a second pass the five seconds
        ASSERT_TRUE(ChooseFile(first, save, log));
        ASSERT_TRUE(e2e::WaitForFile(log));
        ASSERT_TRUE(ChooseFile(first, exportCsv, csv));
        ASSERT_TRUE(e2e::WaitForFile(csv));
        first.Click(e2e::FaceMiddle("Label4"));  // stop the capture
        ASSERT_TRUE(first.SwitchOff()) << "the program did not end";
    }

    QFile logFile(log);
    ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
    const QByteArray logBytes = logFile.readAll();
    const QList<QByteArray> lines = logBytes.split('\n');
    ASSERT_GE(lines.size(), 9);
    EXPECT_EQ(lines[0], "1\r");
    // A tick a second: the fifth falls on the five seconds, on whichever side the machine puts
    // it, so the run ends with the fifth or the sixth sample.
    const int samples = lines[7].trimmed().toInt();
    EXPECT_TRUE(samples == 5 || samples == 6) << samples;
    EXPECT_EQ(logBytes.count('\n'), 9 + samples * 3);
    // The scale the first sample set holds the levels.
    const double top = lines[4].trimmed().toDouble(), bottom = lines[5].trimmed().toDouble();
    EXPECT_GT(top, 77);
    EXPECT_LT(bottom, 70);
    const double firstLeft = lines[8].trimmed().toDouble();
    EXPECT_NEAR(firstLeft, 76.3, 1.0) << "the left level of the test signal in dBr";
    for (int i = 1; i <= samples; ++i)
        EXPECT_EQ(lines[7 + 3 * i], QString("\"00:00:0%1\"\r").arg(i).toUtf8())
            << "one stamp a second";
    QFile csvFile(csv);
    ASSERT_TRUE(csvFile.open(QIODevice::ReadOnly));
    const QByteArray csvBytes = csvFile.readAll();
    EXPECT_EQ(csvBytes.count('\n'), samples);
    EXPECT_EQ(csvBytes.count('\r'), 0);
    EXPECT_TRUE(csvBytes.endsWith(QString(", 00:00:0%1\n").arg(samples).toUtf8()));
    EXPECT_TRUE(csvBytes.front() >= '0' && csvBytes.front() <= '9') << "no header line";

    e2e::Program second(QM_EXECUTABLE, x, config.path());
    ASSERT_FALSE(second.window.isEmpty()) << "the window did not appear again";
    second.Click(e2e::FaceMiddle("Label46"), 3);  // right button on Load
    EXPECT_EQ(GreenInGraphTop(second), 0);
    ASSERT_TRUE(ChooseFile(second, load, log));
    QThread::msleep(300);
    EXPECT_GT(GreenInGraphTop(second), 50) << "the loaded levels are drawn near the top";
    // Saved again, the log is the same file: count, levels, stamps and set-up came back.
    ASSERT_TRUE(ChooseFile(second, save, again));
    ASSERT_TRUE(e2e::WaitForFile(again));
    QFile againFile(again);
    ASSERT_TRUE(againFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(againFile.readAll(), logBytes);
    EXPECT_TRUE(second.SwitchOff());
}

}  // namespace
