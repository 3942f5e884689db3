/*
 * Drives the CaptureLoop from the front panel's commands, from buffer-done calls queued in from
 * the capture thread, and from a single-shot stall timer. After each step it restarts the timer
 * while capturing and stops it otherwise. It emits swept() at most once per step, and only if the
 * loop's draw callback ran during that step.
 */
#include "app/CaptureHost.h"

#include "platform/audio/PortAudioInput.h"

CaptureHost::CaptureHost(ScopeState& s, PanelView& panel, Screen& screen, MessageBox& messages,
                         QObject* parent)
    : CaptureHost(s, panel, screen, messages, std::make_unique<PortAudioInput>(), parent) {}

CaptureHost::CaptureHost(ScopeState& s, PanelView& panel, Screen& screen, MessageBox& messages,
                         std::unique_ptr<SoundInput> input, QObject* parent)
    : QObject(parent),
      input_(std::move(input)),
      loop_(s, panel, screen, messages, *input_, [this](ScopeState& st, PanelView& pv, Screen& sc) {
          doscope(st, pv, sc);
          // Only a flag is set here; the signal is emitted after the loop call returns.
          swept_ = true;
      }) {
    // Runs on the device's capture thread: only post, the UI thread does the rest.
    input_->setDoneHandler([this] {
        // The queued call makes BufferDone run on the UI thread that owns this object.
        QMetaObject::invokeMethod(this, &CaptureHost::BufferDone, Qt::QueuedConnection);
    });
    watchdog_.setSingleShot(true);
    // Because the timer restarts on each buffer, it fires only after kStallMilliseconds pass with
    // no buffer.
    watchdog_.setInterval(CaptureLoop::kStallMilliseconds);
    connect(&watchdog_, &QTimer::timeout, this, &CaptureHost::Stalled);
}

CaptureHost::~CaptureHost() = default;

void CaptureHost::ArmWatchdog() {
    if (loop_.Capturing())
        watchdog_.start();
    else
        watchdog_.stop();
}

void CaptureHost::ReportSweep() {
    if (!swept_) return;
    // Clearing the flag first means one drawn sweep gives one signal.
    swept_ = false;
    emit swept();
}

void CaptureHost::Start() {
    loop_.Start();
    ArmWatchdog();
    ReportSweep();
}

void CaptureHost::Stop() {
    loop_.Stop();
    ArmWatchdog();
    ReportSweep();
}

void CaptureHost::CloseInput() {
    loop_.CloseInput();
    ArmWatchdog();
    ReportSweep();
}

void CaptureHost::BufferDone() {
    // The timer restarts only when OnBufferDone returns true; otherwise it keeps counting from its
    // last start.
    if (loop_.OnBufferDone()) ArmWatchdog();
    ReportSweep();
}

void CaptureHost::Stalled() {
    loop_.OnStalled();
    ArmWatchdog();
    ReportSweep();
}

std::vector<std::string> CaptureHost::InputDeviceNames() {
    return ::InputDeviceNames(*input_);
}
