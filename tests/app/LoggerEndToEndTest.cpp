// The data logger in the real program on a real X server, driven as a user drives it: capture the
// built-in test signal, open the logger with the right button on Save, type a set-up, log for
// five seconds, save the log and export it through the file dialog, switch off; start again, load
// the log, and find the graph and the whole log back.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <optional>

#include "app/LoggerPanel.h"
#include "core/ScopeState.h"
#include "panel/FaceLayout.h"
#include "panel/SettingsFile.h"
#include "panel/Startup.h"
#include "platform/audio/SystemSoundInput.h"

namespace {

// The X display the program and the tools use: a private one, so that other end-to-end tests
// running at the same time see neither its windows nor its dialogs.
QString g_display;

std::optional<QString> RunTool(const QString& program, const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!g_display.isEmpty()) env.insert("DISPLAY", g_display);
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// An Xvfb server of its own on the first free display number from 70 on.
class PrivateDisplay {
  public:
    PrivateDisplay() {
        for (int n = 70 + QCoreApplication::applicationPid() % 100, tries = 0; tries < 30;
             ++n, ++tries) {
            const QString socket = QString("/tmp/.X11-unix/X%1").arg(n);
            if (QFile::exists(socket) || QFile::exists(QString("/tmp/.X%1-lock").arg(n))) continue;
            server_.start(
                "Xvfb", {QString(":%1").arg(n), "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
            if (!server_.waitForStarted(3000)) return;
            for (int i = 0; i < 50 && !QFile::exists(socket); ++i) QThread::msleep(100);
            if (QFile::exists(socket) && server_.state() == QProcess::Running) {
                name_ = QString(":%1").arg(n);
                return;
            }
            server_.kill();
            server_.waitForFinished(2000);
        }
    }
    ~PrivateDisplay() {
        server_.terminate();
        if (!server_.waitForFinished(3000)) server_.kill();
    }
    const QString& name() const { return name_; }

  private:
    QProcess server_;
    QString name_;
};

QString WaitForWindow(const QString& title) {
    for (int i = 0; i < 100; ++i) {
        const QString id = RunTool("xdotool", {"search", "--onlyvisible", "--name", title})
                               .value_or(QString())
                               .split('\n')
                               .value(0);
        if (!id.isEmpty()) return id;
        QThread::msleep(100);
    }
    return {};
}

bool WaitForFile(const QString& path) {
    for (int i = 0; i < 50; ++i) {
        if (QFile::exists(path)) return true;
        QThread::msleep(100);
    }
    return false;
}

QPoint Middle(const TwipsRect& r) {
    return QPoint((r.left + r.width / 2) / kTwipsPerPixel, (r.top + r.height / 2) / kTwipsPerPixel);
}
QPoint Face(const char* control) {
    return Middle(WindowRect(*FindFaceControl(control)));
}
// A control of the logger panel by its rectangle in twips inside the panel.
QPoint Panel(int left, int top, int width, int height) {
    return Middle({LoggerPanel::kLeft + left, LoggerPanel::kTop + top, width, height});
}

// The program with its window, clicked and typed at like a user.
class Program {
  public:
    explicit Program(const QString& config) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", config);
        env.insert("DISPLAY", g_display);
        env.insert("QT_QPA_PLATFORM", "xcb");
        process.setProcessEnvironment(env);
        process.start(QM_EXECUTABLE, {});
        if (process.waitForStarted(5000)) window = WaitForWindow("^QM-7104$");
        QThread::msleep(500);  // the start-up sweep
    }
    ~Program() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(3000);
        }
    }

    void Click(QPoint at, int button = 1) {
        RunTool("xdotool", {"mousemove", "--window", window, QString::number(at.x()),
                            QString::number(at.y()), "click", QString::number(button)});
        QThread::msleep(250);
    }
    void Type(const QString& text) {
        RunTool("xdotool", {"type", "--delay", "20", text});
        RunTool("xdotool", {"key", "Return"});
        QThread::msleep(250);
    }
    // Clicks into a box, replaces its text and presses Enter.
    void Enter(QPoint box, const QString& text) {
        Click(box);
        RunTool("xdotool", {"key", "ctrl+a"});
        Type(text);
    }
    // Presses a button that opens the file dialog and types the path into it.
    bool ChooseFile(QPoint button, const QString& title, const QString& path) {
        Click(button);
        const QString dialog = WaitForWindow("^" + title + "$");
        if (dialog.isEmpty()) return false;
        RunTool("xdotool", {"windowfocus", "--sync", dialog});
        QThread::msleep(300);
        Type(path);
        return true;
    }
    // The Off button, until the program ends.
    bool SwitchOff() {
        for (int attempt = 0; attempt < 10; ++attempt) {
            Click(Face("Label44"));
            if (process.waitForFinished(2000)) return true;
        }
        return false;
    }
    // Green pixels in the upper half of the logger graph.
    int GreenInGraphTop() {
        QTemporaryDir dir;
        const QString shot = dir.filePath("shot.png");
        if (!RunTool("import", {"-window", window, shot})) return -1;
        const QImage image(shot);
        const QPoint origin = Panel(480, 1500, 0, 0);
        int n = 0;
        for (int y = origin.y(); y < origin.y() + 3615 / 2 / kTwipsPerPixel; ++y)
            for (int x = origin.x(); x < origin.x() + 5655 / kTwipsPerPixel; ++x)
                if (image.pixel(x, y) == qRgb(0, 255, 0)) ++n;
        return n;
    }

    QProcess process;
    QString window;
};

TEST(LoggerEndToEnd, LogSaveExportSwitchOffStartAgainAndLoad) {
    PrivateDisplay display;
    if (display.name().isEmpty()) GTEST_SKIP() << "needs Xvfb";
    g_display = display.name();
    if (!RunTool("xdotool", {"version"})) GTEST_SKIP() << "needs xdotool";
    if (!RunTool("import", {"-version"})) GTEST_SKIP() << "needs ImageMagick's import";

    QTemporaryDir config, files;
    ASSERT_TRUE(config.isValid() && files.isValid());
    // Settings of a first start that choose the built-in test signal, before the built-in card.
    {
        SystemSoundInput inputs;
        auto settings = MakeScopeState();
        SetStartupDefaults(*settings);
        settings->deviceId = inputs.deviceCount() - 3;
        ASSERT_EQ(inputs.deviceName(settings->deviceId), kTestSignalName);
        ASSERT_TRUE(QDir(config.path()).mkpath("qm7104"));
        QFile file(config.filePath("qm7104/tamrikinit"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(FormatSettings(*settings)));
    }
    const QString log = files.filePath("run.log");
    const QString csv = files.filePath("run.csv");
    const QString again = files.filePath("again.log");
    // Panel controls (twips inside Frame2).
    const QPoint check1 = Panel(3240, 1080, 840, 285), check2 = Panel(4140, 1080, 900, 285);
    const QPoint text31 = Panel(1950, 690, 600, 285), text35 = Panel(2070, 1080, 1020, 285);
    const QPoint text32 = Panel(6240, 1740, 1095, 285), text33 = Panel(6240, 4470, 1095, 285);
    const QPoint start = Panel(6240, 2250, 1095, 375);
    const QPoint save = Panel(4560, 285, 735, 315), load = Panel(5355, 285, 735, 315);
    const QPoint exportCsv = Panel(4560, 675, 735, 315);

    {
        Program first(config.path());
        ASSERT_FALSE(first.window.isEmpty()) << "the window did not appear";
        first.Click(Face("Label1"));      // capture the test signal
        first.Click(Face("Label47"), 3);  // right button on Save: the logger
        first.Click(check1);              // a first start has both channels cleared
        first.Click(check2);
        first.Enter(text31, "1");
        first.Enter(text35, "00:00:05");
        first.Enter(text32, "100");  // dBr: the test signal reads about 76 and 70
        first.Enter(text33, "0");
        first.Click(start);
        QThread::msleep(7000);  // seven ticks of 750 ms pass the five seconds
        ASSERT_TRUE(first.ChooseFile(save, "Save the log", log));
        ASSERT_TRUE(WaitForFile(log));
        ASSERT_TRUE(first.ChooseFile(exportCsv, "Export the log", csv));
        ASSERT_TRUE(WaitForFile(csv));
        first.Click(Face("Label4"));  // stop the capture
        ASSERT_TRUE(first.SwitchOff()) << "the program did not end";
    }

    QFile logFile(log);
    ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
    const QByteArray logBytes = logFile.readAll();
    const QList<QByteArray> lines = logBytes.split('\n');
    ASSERT_GE(lines.size(), 9);
    EXPECT_EQ(lines[0], "1\r");
    EXPECT_EQ(lines[7], "7\r") << "seven samples in five seconds at 750 ms";
    EXPECT_EQ(logBytes.count('\n'), 9 + 7 * 3);
    const double firstLeft = lines[8].trimmed().toDouble();
    EXPECT_NEAR(firstLeft, 76.3, 1.0) << "the left level of the test signal in dBr";
    EXPECT_EQ(lines[28], "\"00:00:05\"\r");
    QFile csvFile(csv);
    ASSERT_TRUE(csvFile.open(QIODevice::ReadOnly));
    const QByteArray csvBytes = csvFile.readAll();
    EXPECT_EQ(csvBytes.count('\n'), 7);
    EXPECT_EQ(csvBytes.count('\r'), 0);
    EXPECT_TRUE(csvBytes.endsWith(", 00:00:05\n"));

    Program second(config.path());
    ASSERT_FALSE(second.window.isEmpty()) << "the window did not appear again";
    second.Click(Face("Label46"), 3);  // right button on Load
    EXPECT_EQ(second.GreenInGraphTop(), 0);
    ASSERT_TRUE(second.ChooseFile(load, "Load a log", log));
    QThread::msleep(300);
    EXPECT_GT(second.GreenInGraphTop(), 50) << "the loaded levels are drawn near the top";
    // Saved again, the log is the same file: count, levels, stamps and set-up came back.
    ASSERT_TRUE(second.ChooseFile(save, "Save the log", again));
    ASSERT_TRUE(WaitForFile(again));
    QFile againFile(again);
    ASSERT_TRUE(againFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(againFile.readAll(), logBytes);
    EXPECT_TRUE(second.SwitchOff());
}

}  // namespace
