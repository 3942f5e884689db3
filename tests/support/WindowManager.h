#pragma once
// A real window manager (openbox) on a test's own X server, and a panel that reserves the bottom
// or top of the screen as a taskbar does, for the end-to-end tests of windows as a desktop
// shows them.
#include <QProcess>
#include <QRect>
#include <QThread>

#include "support/EndToEnd.h"

namespace e2e {

// openbox on the given display, until the end of the test.
class WindowManager {
  public:
    explicit WindowManager(const QString& display) : display_(display) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display);
        wm_.setProcessEnvironment(env);
        wm_.start("openbox", {"--sm-disable"});
        if (!wm_.waitForStarted(5000)) return;
        // Running once it has claimed the screen.
        for (int i = 0; i < 50; ++i) {
            if (e2e::RunTool(display, "xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"})
                    .value_or("")
                    .contains("window id")) {
                running_ = true;
                return;
            }
            QThread::msleep(100);
        }
    }
    ~WindowManager() {
        wm_.terminate();
        if (!wm_.waitForFinished(3000)) wm_.kill();
    }
    bool running() const { return running_; }

    // The window manager's own close, as its Alt+F4 binding gives it: the window is asked to
    // close (WM_DELETE_WINDOW), nothing is killed.
    void Close(const QString& window) {
        e2e::RunTool(display_, "xdotool", {"windowactivate", "--sync", window});
        QThread::msleep(200);
        e2e::RunTool(display_, "xdotool", {"key", "--clearmodifiers", "alt+F4"});
    }

  private:
    QString display_;
    QProcess wm_;
    bool running_ = false;
};

// A panel: a small window of its own (xmessage) that reserves `pixels` along the screen's top or
// bottom edge (_NET_WM_STRUT_PARTIAL), as a taskbar does; the window manager then keeps that
// band out of the screen's available area (_NET_WORKAREA). running() once the area has shrunk.
class Panel {
  public:
    Panel(const QString& display, int screenWidth, int screenHeight, int pixels, bool top)
        : display_(display) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display);
        client_.setProcessEnvironment(env);
        client_.start("xmessage", {"-name", "qmpanel", "-title", "qmpanel", "panel"});
        if (!client_.waitForStarted(5000)) return;
        const QString window = WaitForWindow(display, "^qmpanel$");
        if (window.isEmpty()) return;
        const int last = screenWidth - 1;
        const QString partial = top ? QString("0,0,%1,0,0,0,0,0,0,%2,0,0").arg(pixels).arg(last)
                                    : QString("0,0,0,%1,0,0,0,0,0,0,0,%2").arg(pixels).arg(last);
        RunTool(display, "xprop",
                {"-id", window, "-f", "_NET_WM_STRUT_PARTIAL", "32c", "-set",
                 "_NET_WM_STRUT_PARTIAL", partial});
        const int wantedHeight = screenHeight - pixels;
        running_ = WaitFor([&] { return WorkArea(display).height() == wantedHeight; }, 5000);
    }
    ~Panel() {
        client_.kill();
        client_.waitForFinished(3000);
    }
    bool running() const { return running_; }

    // The part of the screen the window manager leaves to windows (its first desktop's).
    static QRect WorkArea(const QString& display) {
        const QStringList v = RunTool(display, "xprop", {"-root", "_NET_WORKAREA"})
                                  .value_or("")
                                  .section('=', 1)
                                  .split(',');
        if (v.size() < 4) return {};
        return QRect(v[0].trimmed().toInt(), v[1].trimmed().toInt(), v[2].trimmed().toInt(),
                     v[3].trimmed().toInt());
    }

  private:
    QString display_;
    QProcess client_;
    bool running_ = false;
};

// A window's frame as the window manager draws it: the window and its title bar and borders
// (_NET_FRAME_EXTENTS), in screen pixels.
inline QRect FrameOf(const QString& display, const QString& window) {
    // xwininfo's absolute corner is the window's own (xdotool's adds the frame's offset twice).
    QRect inside;
    const QStringList lines =
        RunTool(display, "xwininfo", {"-id", window}).value_or("").split('\n');
    for (const QString& line : lines) {
        const int value = line.section(':', 1).trimmed().toInt();
        const QString key = line.section(':', 0, 0).trimmed();
        if (key == "Absolute upper-left X") inside.moveLeft(value);
        if (key == "Absolute upper-left Y") inside.moveTop(value);
        if (key == "Width") inside.setWidth(value);
        if (key == "Height") inside.setHeight(value);
    }
    const QStringList e = RunTool(display, "xprop", {"-id", window, "_NET_FRAME_EXTENTS"})
                              .value_or("")
                              .section('=', 1)
                              .split(',');
    if (e.size() < 4) return inside;
    return inside.adjusted(-e[0].trimmed().toInt(), -e[2].trimmed().toInt(), e[1].trimmed().toInt(),
                           e[3].trimmed().toInt());
}

}  // namespace e2e
