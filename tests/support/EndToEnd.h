#pragma once
// What the end-to-end tests share: an X server of their own, the external tools run on it, and
// the real program driven through it as a user drives it (clicks, typing, screenshots).
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <optional>
#include <string>

#include "core/ScopeState.h"
#include "panel/FaceLayout.h"
#include "panel/SettingsFile.h"
#include "panel/Startup.h"
#include "platform/audio/InputList.h"
#include "platform/audio/SystemSoundInput.h"

namespace e2e {

// An Xvfb server of its own on the first free display number from 70 on, so that end-to-end
// tests running at the same time see neither each other's windows nor their dialogs.
class PrivateDisplay {
  public:
    // `screen` as Xvfb takes it: width x height x depth.
    explicit PrivateDisplay(const QString& screen = "1280x1024x24") {
        for (int n = 70 + QCoreApplication::applicationPid() % 100, tries = 0; tries < 30;
             ++n, ++tries) {
            const QString socket = QString("/tmp/.X11-unix/X%1").arg(n);
            if (QFile::exists(socket) || QFile::exists(QString("/tmp/.X%1-lock").arg(n))) continue;
            // Without -noreset the server resets whenever its last client leaves, and a program
            // that connects during the reset gets no display at all.
            server_.start("Xvfb", {QString(":%1").arg(n), "-screen", "0", screen,
                                   "-nolisten", "tcp", "-noreset"});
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
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;
    // Empty when no server could be started.
    const QString& name() const { return name_; }

  private:
    QProcess server_;
    QString name_;
};

// Runs a tool on the given display; its standard output as it came, or nothing when it fails.
inline std::optional<QByteArray> RunToolBytes(const QString& display, const QString& program,
                                              const QStringList& args, int timeoutMs = 10000) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!display.isEmpty()) env.insert("DISPLAY", display);
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs) || p.exitStatus() != QProcess::NormalExit ||
        p.exitCode() != 0)
        return std::nullopt;
    return p.readAllStandardOutput();
}

// The same as text, blanks and line ends around it trimmed.
inline std::optional<QString> RunTool(const QString& display, const QString& program,
                                      const QStringList& args, int timeoutMs = 10000) {
    const std::optional<QByteArray> out = RunToolBytes(display, program, args, timeoutMs);
    if (!out) return std::nullopt;
    return QString::fromUtf8(*out).trimmed();
}

// What a test driving the program by clicks and screenshots lacks on this machine: the X
// server, xdotool or ImageMagick's import; empty when nothing is missing.
inline std::string WhatIsMissing(const PrivateDisplay& display) {
    if (display.name().isEmpty()) return "needs Xvfb";
    if (!RunTool(display.name(), "xdotool", {"version"})) return "needs xdotool";
    if (!RunTool(display.name(), "import", {"-version"})) return "needs ImageMagick's import";
    return {};
}

// Polls until done() holds, at most ms milliseconds; whether it came to hold.
inline bool WaitFor(const std::function<bool()>& done, int ms) {
    for (int waited = 0; waited < ms; waited += 50) {
        if (done()) return true;
        QThread::msleep(50);
    }
    return done();
}

inline bool WaitForFile(const QString& path, int ms = 5000) {
    return WaitFor([&] { return QFile::exists(path); }, ms);
}

// A settings folder whose settings file is a first start's, but with the built-in test signal,
// listed before the built-in card, as the input. Empty when the test signal is not found.
inline QString ChooseTheTestSignal(const QString& configFolder) {
    SystemSoundInput inputs;
    auto settings = MakeScopeState();
    SetStartupDefaults(*settings);
    // Found by its name: where the built-in inputs stand in the list is not fixed.
    settings->deviceId = -1;
    for (int32_t id = 0; id < inputs.deviceCount(); ++id)
        if (inputs.deviceName(id) == kTestSignalName) settings->deviceId = id;
    if (settings->deviceId < 0) return {};
    if (!QDir(configFolder).mkpath("qm7104")) return {};
    QFile file(QDir(configFolder).filePath("qm7104/tamrikinit"));
    if (!file.open(QIODevice::WriteOnly)) return {};
    file.write(QByteArray::fromStdString(FormatSettings(*settings)));
    return file.fileName();
}

// The first visible window whose title matches the pattern, waiting up to ten seconds.
inline QString WaitForWindow(const QString& display, const QString& title) {
    for (int i = 0; i < 100; ++i) {
        const QString id = RunTool(display, "xdotool", {"search", "--onlyvisible", "--name", title})
                               .value_or(QString())
                               .split('\n')
                               .value(0);
        if (!id.isEmpty()) return id;
        QThread::msleep(100);
    }
    return {};
}

// The middle of a face control's click area, in window pixels.
inline QPoint FaceMiddle(const char* control) {
    const TwipsRect r = WindowRect(*FindFaceControl(control));
    return QPoint((r.left + r.width / 2) / kTwipsPerPixel, (r.top + r.height / 2) / kTwipsPerPixel);
}

// A program with a window, started with its own settings folder on the given display.
class Program {
  public:
    Program(const QString& executable, const QString& display, const QString& config,
            const QStringList& args = {})
        : display_(display) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", config);
        env.insert("DISPLAY", display);
        env.insert("QT_QPA_PLATFORM", "xcb");  // the tests themselves run offscreen
        process.setProcessEnvironment(env);
        process.start(executable, args);
        if (process.waitForStarted(5000)) window = WaitForWindow(display, "^QM-7104$");
        QThread::msleep(500);  // the start-up sweep
    }
    ~Program() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(3000);
        }
    }

    std::optional<QString> Tool(const QString& program, const QStringList& args) {
        return RunTool(display_, program, args);
    }
    void Click(const QString& inWindow, QPoint at, int button = 1) {
        Tool("xdotool", {"mousemove", "--window", inWindow, QString::number(at.x()),
                         QString::number(at.y()), "click", QString::number(button)});
        QThread::msleep(250);
    }
    void Click(QPoint at, int button = 1) { Click(window, at, button); }
    // Types into whatever has the focus and presses Return.
    void Type(const QString& text) {
        Tool("xdotool", {"type", "--delay", "20", text});
        Tool("xdotool", {"key", "Return"});
        QThread::msleep(250);
    }
    // Focuses a window (a dialog's name box takes the typing) and types into it.
    void TypeInto(const QString& inWindow, const QString& text) {
        QThread::msleep(300);  // the dialog lays itself out and takes the focus
        Tool("xdotool", {"windowfocus", "--sync", inWindow});
        Type(text);
    }
    void PressReturn(const QString& inWindow) {
        Tool("xdotool", {"windowfocus", "--sync", inWindow});
        Tool("xdotool", {"key", "Return"});
    }
    // Clicks into a box of the main window, replaces its text and presses Return.
    void Enter(QPoint box, const QString& text) {
        Click(box);
        Tool("xdotool", {"key", "ctrl+a"});
        Type(text);
    }
    // The program's visible windows: the main one and any dialog or message box over it.
    QStringList Windows() {
        QStringList ids = Tool("xdotool", {"search", "--onlyvisible", "--pid",
                                           QString::number(process.processId())})
                              .value_or(QString())
                              .split('\n', Qt::SkipEmptyParts);
        for (QString& id : ids) id = id.trimmed();
        return ids;
    }
    // A window over the main one (a dialog or a message box), once it shows; empty if none.
    QString Over() {
        QString over;
        WaitFor(
            [&] {
                for (const QString& id : Windows())
                    if (id != window) over = id;
                return !over.isEmpty();
            },
            5000);
        return over;
    }
    // A picture of one window; a null image when it cannot be taken.
    QImage Screenshot(const QString& ofWindow) {
        const std::optional<QByteArray> png =
            RunToolBytes(display_, "import", {"-window", ofWindow, "png:-"}, 30000);
        return png ? QImage::fromData(*png, "PNG") : QImage();
    }
    QImage Screenshot() { return Screenshot(window); }
    // The Off button, pressed until the program ends: on a busy machine the first click can
    // arrive before the window takes input.
    bool SwitchOff() {
        for (int attempt = 0; attempt < 10; ++attempt) {
            Click(FaceMiddle("Label44"));
            if (process.waitForFinished(2000)) return true;
        }
        return false;
    }

    QProcess process;
    QString window;

  private:
    QString display_;
};

}  // namespace e2e
