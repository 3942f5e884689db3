#pragma once
// The capture's Qt glue: owns the sound input and the capture loop, carries the device's "buffer
// done" from its capture thread to the UI thread with a queued call, and watches for a device
// that stops delivering. Lives on the UI thread; the only cross-thread step is the queued call.
// It is the CaptureCommands the front panel drives (Start, Stop, CloseInput).
//
// No sweep may run in the middle of a command, and a command's modal dialog runs a nested event
// loop in which buffer reports would otherwise be handled. So every window dispatches into the
// logic inside a CommandGuard: while one is held, a finished buffer waits; when the last guard
// ends, the waiting buffer is swept and capture resumes.

#include <QObject>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/PanelView.h"
#include "core/ScopeState.h"
#include "engine/Capture.h"
#include "engine/CaptureCommands.h"
#include "engine/InputChoice.h"
#include "engine/Sweep.h"
#include "platform/InputRing.h"
#include "platform/MessageBox.h"
#include "platform/SoundInput.h"

class CaptureHost : public QObject, public CaptureCommands {
    Q_OBJECT
  public:
    // Holds the capture back for the lifetime of a command: CommandGuard guard(host);
    class CommandGuard {
      public:
        explicit CommandGuard(CaptureHost& host) : host_(host) { host_.BeginCommand(); }
        ~CommandGuard() { host_.EndCommand(); }
        CommandGuard(const CommandGuard&) = delete;
        CommandGuard& operator=(const CommandGuard&) = delete;

      private:
        CaptureHost& host_;
    };

    // Captures from the system's input devices and the built-in test signal.
    CaptureHost(ScopeState& s, PanelView& panel, Screen& screen, MessageBox& messages,
                QObject* parent = nullptr);
    // Captures from the given input (tests).
    CaptureHost(ScopeState& s, PanelView& panel, Screen& screen, MessageBox& messages,
                std::unique_ptr<SoundInput> input, QObject* parent = nullptr);
    // Closes an open input (a driver that blocks is left to finish in the background).
    ~CaptureHost() override;

    void Start() override;
    void Stop() override;
    void CloseInput() override;

    // Runs `command` with the capture held back, as every window runs its commands.
    template <typename F>
    decltype(auto) Held(F&& command) {
        CommandGuard guard(*this);
        return std::forward<F>(command)();
    }
    // The same for a window that runs its commands through a function it is handed.
    std::function<void(const std::function<void()>&)> HeldRunner() {
        return [this](const std::function<void()>& command) { Held(command); };
    }

    // Commands nest; buffers wait until the outermost one ends. Prefer Held or CommandGuard.
    void BeginCommand();
    void EndCommand();
    bool InCommand() const { return commandDepth_ > 0; }

    // How long a device may deliver nothing before capture is stopped (tests shorten it).
    void setStallMilliseconds(int ms) { stallMilliseconds_ = ms; }
    // A stream that has just opened may take this many times as long for its first buffer: a
    // sound server whose sink was idle starts at its longest latency (about 2 s).
    static constexpr int kFirstBufferFactor = 3;

    bool Capturing() const { return loop_.Capturing(); }
    // The input devices' display names, listed afresh; an entry's index is the deviceId that
    // Start opens. A window that lets the user choose calls it each time it shows the list.
    std::vector<std::string> InputDeviceNames();
    // The same listing with what each device is; the chosen input's number follows it (see
    // FollowChosenInput). Every window that shows the inputs lists through here.
    InputListing ListInputs(bool adopt = true);
    SoundInput& soundInput() { return *input_; }
    // What the open input last reported of its timing (see SoundInput::stamp).
    std::optional<StreamStamp> InputStamp() { return loop_.InputStamp(); }
    // Seconds the open input holds behind the sound (its reported latency), or a bound where it
    // cannot say.
    double InputHeldSeconds() {
        const auto s = InputStamp();
        return s ? std::max(0.0, s->LatencySeconds()) : kInputHeldBound;
    }
    static constexpr double kInputHeldBound = 0.05;
    // The continuous input the analyzers read: every frame the device delivers, buffers or not.
    const InputRing& continuousInput() const { return ring_; }

    // The ring holds the largest transform of the spectrum analyzer several times over, so
    // readers that wake late (the network analyzer reads long tones) still find their frames.
    static constexpr size_t kContinuousFrames = size_t{1} << 18;  // about 6 s

  signals:
    // A sweep has been drawn by the capture (a buffer, or the final one after Stop or a stall):
    // mirror PanelView into the widgets and repaint the screen.
    void swept();

  private:
    void BufferDone();
    void Stalled();
    // What waited for the end of the commands: a stall first, else a finished buffer.
    void Resume();
    void ArmWatchdog();
    void BufferSwept();

    ScopeState& s_;
    // Declared before the input: it outlives every device that writes into it.
    InputRing ring_{kContinuousFrames};
    std::unique_ptr<SoundInput> input_;
    // Declared after the input: destroyed first, it closes the device while the input exists.
    CaptureLoop loop_;
    QTimer watchdog_;
    int stallMilliseconds_ = CaptureLoop::kStallMilliseconds;
    bool awaitingFirstBuffer_ = false;
    int commandDepth_ = 0;
    bool bufferWaiting_ = false;
    bool stallWaiting_ = false;
    bool resumePosted_ = false;
};
