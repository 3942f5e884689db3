// The real program on a real X server, worked as a user works it: capture the test signal, store
// it in S1, stop, recall it in yellow, save it through the file dialog under a typed name, switch
// off; start again, load the file back in yellow, and try a damaged file, which brings a message
// and leaves the screen as it was.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <optional>

#include "core/ScopeState.h"
#include "panel/FaceLayout.h"
#include "panel/SettingsFile.h"
#include "panel/Startup.h"
#include "platform/audio/SystemSoundInput.h"

namespace {

// The X display of this test's own server: a user's clicks and windows of other tests running
// at the same time cannot reach it.
QString gDisplay;

std::optional<QByteArray> RunTool(const QString& program, const QStringList& args) {
    QProcess p;
    if (!gDisplay.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", gDisplay);
        p.setProcessEnvironment(env);
    }
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    return p.readAllStandardOutput();
}

// A private X server for the length of a test.
class PrivateX {
  public:
    PrivateX() {
        server_.start("Xvfb",
                      {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
        if (!server_.waitForStarted(5000)) return;
        for (int i = 0; i < 100 && !server_.canReadLine(); ++i) server_.waitForReadyRead(100);
        const QByteArray number = server_.readLine().trimmed();
        if (!number.isEmpty()) gDisplay = ":" + QString::fromLatin1(number);
    }
    ~PrivateX() {
        gDisplay.clear();
        server_.terminate();
        if (!server_.waitForFinished(3000)) server_.kill();
    }
    bool ok() const { return !gDisplay.isEmpty(); }

  private:
    QProcess server_;
};

bool WaitFor(const std::function<bool()>& done, int ms) {
    for (int waited = 0; waited < ms; waited += 50) {
        if (done()) return true;
        QThread::msleep(50);
    }
    return done();
}

// The program's visible windows (its main window and any dialog or message box over it).
QStringList Windows(qint64 pid) {
    const QString out = QString::fromUtf8(
        RunTool("xdotool", {"search", "--onlyvisible", "--pid", QString::number(pid)})
            .value_or(QByteArray()));
    QStringList ids = out.split('\n', Qt::SkipEmptyParts);
    for (QString& id : ids) id = id.trimmed();
    return ids;
}

class Program {
  public:
    explicit Program(const QString& config) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", config);
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DISPLAY", gDisplay);
        process_.setProcessEnvironment(env);
        process_.start(QM_EXECUTABLE, {});
    }
    ~Program() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(2000);
        }
    }

    // Waits for the main window; false when it does not come.
    bool Show() {
        if (!process_.waitForStarted(5000)) return false;
        WaitFor([&] { return !(window_ = Windows(process_.processId()).value(0)).isEmpty(); },
                10000);
        QThread::msleep(300);  // its start-up sweep
        return !window_.isEmpty();
    }

    void Click(std::string_view control) {
        const PixelRect r = ToPixels(WindowRect(*FindFaceControl(control)));
        RunTool("xdotool", {"mousemove", "--window", window_, QString::number(int(r.centerX())),
                            QString::number(int(r.centerY())), "click", "1"});
    }

    // A window over the main one (a dialog or a message box), once it shows.
    QString Over() {
        QString over;
        WaitFor(
            [&] {
                for (const QString& id : Windows(process_.processId()))
                    if (id != window_) over = id;
                return !over.isEmpty();
            },
            5000);
        return over;
    }
    int WindowCount() { return int(Windows(process_.processId()).size()); }

    // Types into a window and presses Return, as into the file dialog's name box.
    void TypeInto(const QString& window, const QString& text) {
        QThread::msleep(300);  // the dialog lays itself out and takes the focus
        RunTool("xdotool", {"windowfocus", "--sync", window});
        RunTool("xdotool", {"type", "--delay", "10", text});
        RunTool("xdotool", {"key", "Return"});
    }
    void PressReturn(const QString& window) {
        RunTool("xdotool", {"windowfocus", "--sync", window});
        RunTool("xdotool", {"key", "Return"});
    }

    // The scope screen as the window shows it.
    QImage Screen() {
        const QByteArray png =
            RunTool("import", {"-window", window_, "png:-"}).value_or(QByteArray());
        const QImage whole = QImage::fromData(png, "PNG");
        const PixelRect r = ToPixels(WindowRect(*FindFaceControl("Picture1")));
        return whole.copy(int(r.x), int(r.y), int(r.width), int(r.height));
    }

    bool SwitchOff() {
        for (int attempt = 0; attempt < 10; ++attempt) {
            Click("Label44");
            if (process_.waitForFinished(2000)) return process_.exitCode() == 0;
        }
        return false;
    }

  private:
    QProcess process_;
    QString window_;
};

int Yellow(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            n += qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) < 80;
        }
    return n;
}

TEST(DisplayStorageEndToEnd, StoreRecallSaveSwitchOffLoadAndRefuseADamagedFile) {
    PrivateX x;
    if (!x.ok()) GTEST_SKIP() << "needs Xvfb";
    if (!RunTool("xdotool", {"version"})) GTEST_SKIP() << "needs xdotool";
    if (!RunTool("import", {"-version"})) GTEST_SKIP() << "needs imagemagick";

    // Settings that choose the built-in test signal, listed before the built-in card's inputs.
    QTemporaryDir config, files;
    ASSERT_TRUE(config.isValid() && files.isValid());
    int32_t testSignal = 0;
    {
        SystemSoundInput inputs;
        testSignal = inputs.deviceCount() - 3;
        ASSERT_EQ(inputs.deviceName(testSignal), kTestSignalName);
    }
    auto settings = MakeScopeState();
    SetStartupDefaults(*settings);
    settings->deviceId = testSignal;
    ASSERT_TRUE(QDir(config.path()).mkpath("qm7104"));
    QFile settingsFile(config.filePath("qm7104/tamrikinit"));
    ASSERT_TRUE(settingsFile.open(QIODevice::WriteOnly));
    settingsFile.write(QByteArray::fromStdString(FormatSettings(*settings)));
    settingsFile.close();
    const QString saved = files.filePath("captured");

    {
        Program program(config.path());
        ASSERT_TRUE(program.Show()) << "the window did not appear";
        program.Click("Label1");  // Start
        QThread::msleep(1000);
        program.Click("Label15");  // S1
        program.Click("Label4");   // Stop
        QThread::msleep(300);
        EXPECT_EQ(Yellow(program.Screen()), 0);
        program.Click("Label16");  // R1
        QThread::msleep(300);
        EXPECT_GT(Yellow(program.Screen()), 200) << "the recalled trace is not yellow";

        program.Click("Label47");  // Save: the dialog
        const QString dialog = program.Over();
        ASSERT_FALSE(dialog.isEmpty()) << "no save dialog";
        program.TypeInto(dialog, saved);
        ASSERT_TRUE(WaitFor([&] { return QFile::exists(saved); }, 5000)) << "nothing saved";
        ASSERT_TRUE(WaitFor([&] { return program.WindowCount() == 1; }, 3000));
        ASSERT_TRUE(program.SwitchOff()) << "the program did not end";
    }
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readLine() == "16384\r\n");

    const QString damaged = files.filePath("damaged.odf");
    QFile bad(damaged);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("16384\r\n12\r\nnoise\r\n");
    bad.close();

    Program program(config.path());
    ASSERT_TRUE(program.Show());
    EXPECT_EQ(Yellow(program.Screen()), 0);
    program.Click("Label46");  // Load
    QString dialog = program.Over();
    ASSERT_FALSE(dialog.isEmpty()) << "no open dialog";
    program.TypeInto(dialog, saved);
    ASSERT_TRUE(WaitFor([&] { return program.WindowCount() == 1; }, 3000)) << "a message came";
    QThread::msleep(300);
    const QImage loaded = program.Screen();
    EXPECT_GT(Yellow(loaded), 200) << "the loaded trace is not yellow";

    program.Click("Label46");
    dialog = program.Over();
    ASSERT_FALSE(dialog.isEmpty());
    program.TypeInto(dialog, damaged);
    QThread::msleep(500);
    const QString message = program.Over();
    ASSERT_FALSE(message.isEmpty()) << "no message for the damaged file";
    const QString title =
        QString::fromUtf8(RunTool("xdotool", {"getwindowname", message}).value_or(QByteArray()))
            .trimmed();
    EXPECT_EQ(title, "QM-7104");
    program.PressReturn(message);
    ASSERT_TRUE(WaitFor([&] { return program.WindowCount() == 1; }, 3000));
    QThread::msleep(300);
    EXPECT_TRUE(program.Screen() == loaded) << "the damaged file changed the screen";
    EXPECT_TRUE(program.SwitchOff());
}

}  // namespace
