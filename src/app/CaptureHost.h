#pragma once
// The capture's Qt glue: owns the sound input and the capture loop, carries the device's "buffer
// done" from its capture thread to the UI thread with a queued call, and watches for a device
// that stops delivering. Lives on the UI thread; the only cross-thread step is the queued call.
// It is the CaptureCommands the front panel drives (Start, Stop, CloseInput).

#include <QObject>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

#include "engine/Capture.h"
#include "engine/CaptureCommands.h"
#include "engine/Sweep.h"
#include "core/PanelView.h"
#include "core/ScopeState.h"
#include "platform/MessageBox.h"
#include "platform/SoundInput.h"

class CaptureHost : public QObject, public CaptureCommands {
    Q_OBJECT
  public:
    // Captures from the system's input devices and the built-in test signal.
    CaptureHost(ScopeState& s, PanelView& panel, Screen& screen, MessageBox& messages,
                QObject* parent = nullptr);
    // Captures from the given input (tests).
    CaptureHost(ScopeState& s, PanelView& panel, Screen& screen, MessageBox& messages,
                std::unique_ptr<SoundInput> input, QObject* parent = nullptr);
    // Closes an open input and joins its capture thread.
    ~CaptureHost() override;

    void Start() override;
    void Stop() override;
    void CloseInput() override;

    bool Capturing() const { return loop_.Capturing(); }
    // The input devices' display names; an entry's index is the deviceId that Start opens.
    std::vector<std::string> InputDeviceNames();
    SoundInput& soundInput() { return *input_; }

  signals:
    // A sweep has been drawn by the capture (a buffer, or the final one after Stop or a stall):
    // mirror PanelView into the widgets and repaint the screen.
    void swept();

  private:
    void BufferDone();
    void Stalled();
    void ArmWatchdog();
    void ReportSweep();

    std::unique_ptr<SoundInput> input_;
    bool swept_ = false;
    // Declared after the input: destroyed first, it closes the device while the input exists.
    CaptureLoop loop_;
    QTimer watchdog_;
};
