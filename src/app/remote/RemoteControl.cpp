#include "app/remote/RemoteControl.h"

#include <QHostAddress>
#include <algorithm>
#include <cmath>

#include "analysis/BodeAnalyzer.h"
#include "analysis/Measurements.h"
#include "analysis/SpectrumAnalyzer.h"
#include "app/program/CaptureHost.h"
#include "app/program/RoutedMessageBox.h"
#include "app/remote/RemoteServer.h"
#include "engine/InputChoice.h"
#include "generator/GeneratorControl.h"
#include "panel/FrontPanel.h"
#include "panel/WindowCatalog.h"
#include "platform/ImageEncoder.h"
#include "platform/audio/BuiltInCard.h"
#include "remote/ScpiCall.h"
#include "remote/ScpiSession.h"
#include "storage/DisplayStorage.h"

#ifndef QM_VERSION
#error "QM_VERSION comes from the project's version"
#endif

std::optional<RemoteOptions> ParseRemoteArguments(const QStringList& args, QString* error) {
    RemoteOptions o;
    for (const QString& a : args) {
        if (a == "--remote") {
            o.enabled = true;
        } else if (a.startsWith("--remote=")) {
            bool ok = false;
            const uint port = a.mid(9).toUInt(&ok);
            if (!ok || port == 0 || port > 65535) {
                *error = QString("--remote=PORT: %1 is no port number (1 to 65535)").arg(a.mid(9));
                return std::nullopt;
            }
            o.enabled = true;
            o.port = static_cast<quint16>(port);
        } else if (a.startsWith("--remote-bind=")) {
            const QString address = a.mid(14);
            if (QHostAddress(address).isNull()) {
                *error = QString("--remote-bind=ADDRESS: %1 is no IP address").arg(address);
                return std::nullopt;
            }
            o.enabled = true;
            o.address = address;
        }
    }
    return o;
}

RemoteControl::RemoteControl(Parts parts, QObject* parent)
    : QObject(parent), parts_(std::move(parts)) {
    // Remote commands show no message box: what the face would show is queued as -240.
    auto run = parts_.runCommand;
    RoutedMessageBox& messages = parts_.messages;
    server_ = std::make_unique<RemoteServer>(
        *this, [run, &messages](const std::function<void()>& command) {
            run([&] {
                RoutedMessageBox::Collect collect(messages);
                command();
            });
        });
    // At once, the flags only: the sweep reports from inside the capture loop, where no command
    // may run. The Stop of a single capture and the waiting clients follow once it is over.
    connect(&parts_.capture, &CaptureHost::swept, this, [this] {
        // The buffer just swept counts only when all of it was captured after the last change;
        // the next one is queued as this sweep ends, behind what the input holds by then.
        const bool fresh = bufferFrom_ >= freshFrom_;
        bufferFrom_ = Clock::now() - InputHeld();
        if (!fresh) return;
        sweepStale_ = false;
        runAwaited_ = false;
        if (singleArmed_) {
            singleArmed_ = false;
            stopPending_ = true;
        }
    });
    connect(&parts_.capture, &CaptureHost::swept, this, &RemoteControl::AfterSweep,
            Qt::QueuedConnection);
    // What the face tells its user in a box (a stalled input, a lost output) every client finds
    // in its error queue.
    parts_.messages.SetShownObserver(
        [this](const std::string& text) { server_->QueueErrorForAll(kHardwareError, text); });
    settled_.setSingleShot(true);
    settled_.setTimerType(Qt::PreciseTimer);
    connect(&settled_, &QTimer::timeout, this, [this] {
        // A timer may come a millisecond early; the clients are woken once the change is in.
        if (!WakeWhenSettled()) server_->AfterSweep();
    });
}

void RemoteControl::MarkChange(double settleSeconds, bool atInput) {
    if (atInput) {
        sweepStale_ = true;
        // As after :RUN, *OPC? waits for the first buffer that counts.
        if (parts_.capture.Capturing()) runAwaited_ = true;
    }
    const Clock::time_point inForce =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(
                           std::chrono::duration<double>(std::max(0.0, settleSeconds)));
    freshFrom_ = std::max(freshFrom_, inForce);
    if (spectrum_) {
        // The same in frames of the continuous input: what a running device still holds, then
        // the change's way through to the input.
        const double settle =
            std::max(0.0, std::chrono::duration<double>(freshFrom_ - Clock::now()).count());
        const double ahead =
            settle +
            (parts_.capture.Capturing() ? std::chrono::duration<double>(InputHeld()).count() : 0.0);
        spectrum_->StartAfter(parts_.capture.continuousInput().written() +
                              static_cast<uint64_t>(std::ceil(ahead * kFramesPerSecond)));
        spectrumAwaited_ = true;
    }
    // Waiting clients hear of it when the change has come through, sweeps or none.
    WakeWhenSettled();
}

bool RemoteControl::WakeWhenSettled() {
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(freshFrom_ - Clock::now());
    if (ms.count() <= 0) return false;
    settled_.start(static_cast<int>(ms.count()));
    return true;
}

RemoteControl::Clock::duration RemoteControl::InputHeld() const {
    return std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(parts_.capture.InputHeldSeconds()));
}

void RemoteControl::CaptureOpened() {
    // A device just opened holds nothing from before.
    if (parts_.capture.Capturing()) bufferFrom_ = Clock::now();
}

RemoteControl::~RemoteControl() {
    parts_.messages.SetShownObserver(nullptr);
}

bool RemoteControl::Listen(const QString& address, quint16 port) {
    QHostAddress host;
    if (!host.setAddress(address)) {
        error_ = QString("%1 is not an IP address").arg(address);
        return false;
    }
    if (!server_->Listen(host, port)) {
        error_ = server_->errorString();
        return false;
    }
    error_.clear();
    return true;
}

void RemoteControl::Close() {
    server_->Close();
}

bool RemoteControl::Listening() const {
    return server_->Listening();
}

QString RemoteControl::errorString() const {
    return error_;
}

void RemoteControl::AfterSweep() {
    if (stopPending_) {
        stopPending_ = false;
        parts_.runCommand([this] {
            RoutedMessageBox::Collect collect(parts_.messages);
            parts_.panel.Click("Label4");  // Stop
        });
    }
    server_->AfterSweep();
}

SpectrumControl* RemoteControl::SpectrumAnalysis() {
    spectrumInUse_ = spectrum_ != nullptr;
    return spectrum_;
}

void RemoteControl::BodeChanged() {
    if (!bode_) return;
    const BodeAnalyzer& analyzer = bode_->analyzer();
    if (analyzer.Running()) {
        bodeSweeping_ = true;
        return;
    }
    // A sweep the client aborted has no message; one the analyzer gave up on says why, as the
    // window does. A refused run is answered by its own command.
    if (bodeSweeping_ && analyzer.State() == BodeState::Aborted && !analyzer.Message().empty())
        server_->QueueErrorForAll(kHardwareError, analyzer.Message());
    bodeSweeping_ = false;
    server_->AfterSweep();
}

std::string RemoteControl::Version() {
    return QM_VERSION;
}

std::optional<std::string> RemoteControl::SelfTest() {
    // The built-in devices are offered, and the RC network answers as its formula says.
    const std::vector<std::string> inputs = InputNames();
    for (const char* name : {kLoopbackName, kRcNetworkName})
        if (std::find(inputs.begin(), inputs.end(), name) == inputs.end())
            return std::string("the input list lacks ") + name;
    return BuiltInSelfTest();
}

void RemoteControl::Reset() {
    singleArmed_ = runAwaited_ = stopPending_ = false;
    parts_.panel.ResetToFirstStart();
    // A generator that played goes off, and tells it as any change of what it plays.
    if (parts_.resetInstruments) parts_.resetInstruments();
}

bool RemoteControl::OperationsPending() {
    // A capture that ended on its own (a stalled device) finishes what waited for it.
    if (bode_ && bode_->analyzer().Running()) return true;
    // A change on its way to the input (the generator's latency) is not in force yet.
    if (Clock::now() < freshFrom_) return true;
    // The spectrum a client reads has a read-out from input after the change; not while the
    // capture is stopped or the analyser frozen, where it never would.
    if (spectrumAwaited_ && spectrumInUse_ && parts_.capture.Capturing() &&
        !spectrum_->analyzer().frozen()) {
        if (spectrum_->Current().frames() == 0) return true;
        spectrumAwaited_ = false;
    }
    return (singleArmed_ || stopPending_ || runAwaited_) && parts_.capture.Capturing();
}

void RemoteControl::Run() {
    MarkChange(0);
    const bool wasCapturing = parts_.capture.Capturing();
    parts_.panel.Click("Label1");  // Start
    if (!wasCapturing) CaptureOpened();
    singleArmed_ = stopPending_ = false;
    runAwaited_ = parts_.capture.Capturing();
}

void RemoteControl::Stop() {
    singleArmed_ = runAwaited_ = stopPending_ = false;
    parts_.panel.Click("Label4");
}

void RemoteControl::Single() {
    // The buffer taken starts after every earlier command has taken effect.
    MarkChange(0);
    if (!parts_.capture.Capturing()) {
        parts_.panel.Click("Label1");
        CaptureOpened();
    }
    singleArmed_ = parts_.capture.Capturing();
    runAwaited_ = false;
}

bool RemoteControl::Running() {
    return parts_.capture.Capturing();
}

std::vector<std::string> RemoteControl::InputNames() {
    return parts_.capture.ListInputs().names;
}

int RemoteControl::CurrentInput() {
    // The chosen input's number in today's list, -1 when it is not listed (as the chooser shows).
    return ChosenEntry(parts_.state, parts_.capture.ListInputs());
}

void RemoteControl::SelectInput(int number) {
    // As the chooser does it: the device Start opens next, remembered by what it is.
    const int before = CurrentInput();
    ChooseInput(parts_.state, parts_.capture.ListInputs(), number);
    // The buffer held, and the spectrum, are the other input's.
    if (CurrentInput() != before) MarkChange(0);
    if (!parts_.capture.Capturing()) return;
    if (stopPending_) {
        // The single capture has its buffer: it stops as it would have.
        Stop();
        return;
    }
    // A running capture goes on from the new input, as Stop and Start on the face would make
    // it; one that does not open leaves the capture stopped, and its message becomes -240.
    // Stop's final sweep of the old input must not end an armed single capture.
    const bool single = singleArmed_;
    singleArmed_ = false;
    parts_.panel.Click("Label4");
    parts_.panel.Click("Label1");
    if (!parts_.capture.Capturing()) {
        runAwaited_ = false;
        return;
    }
    CaptureOpened();
    // *OPC? waits for the new input's first buffer (a single capture takes that one).
    singleArmed_ = single;
    runAwaited_ = !single;
}

const ScopeState& RemoteControl::State() {
    return parts_.state;
}

void RemoteControl::SetVoltsCalibration(const VoltsCalibration& c) {
    parts_.state.volts = c;
    WriteVoltsCalibration(c, parts_.state.conf);
    emit voltsChanged();
}

std::optional<std::string> RemoteControl::ScreenPng() {
    std::string png = parts_.images.EncodePng(ScreenDrawingArea(parts_.screen));
    if (png.empty()) return std::nullopt;
    return png;
}

std::vector<std::string> RemoteControl::WindowNames() {
    return windows_ ? windows_->WindowNames() : std::vector<std::string>{};
}

bool RemoteControl::SetWindowOpen(std::string_view pattern, bool open) {
    if (!windows_) return false;
    return open ? windows_->OpenWindow(pattern) : windows_->CloseWindow(pattern);
}

std::string RemoteControl::TakeMessage() {
    return parts_.messages.TakeCollected();
}
