#include "app/remote/RemoteControl.h"

#include <QHostAddress>

#include "analysis/BodeAnalyzer.h"
#include "app/program/CaptureHost.h"
#include "app/remote/RemoteServer.h"
#include "app/program/RoutedMessageBox.h"
#include "engine/InputChoice.h"
#include "generator/GeneratorControl.h"
#include "panel/FrontPanel.h"
#include "panel/WindowCatalog.h"
#include "platform/ImageEncoder.h"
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
        runAwaited_ = false;
        if (singleArmed_) {
            singleArmed_ = false;
            stopPending_ = true;
        }
    });
    connect(&parts_.capture, &CaptureHost::swept, this, &RemoteControl::AfterSweep,
            Qt::QueuedConnection);
}

RemoteControl::~RemoteControl() = default;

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

void RemoteControl::InstrumentFault(const std::string& reason) {
    server_->QueueErrorForAll(kHardwareError, reason);
}

void RemoteControl::OperationEnded() {
    server_->AfterSweep();
}

std::string RemoteControl::Version() {
    return QM_VERSION;
}

void RemoteControl::Reset() {
    singleArmed_ = runAwaited_ = stopPending_ = false;
    parts_.panel.ResetToFirstStart();
    if (parts_.resetInstruments) parts_.resetInstruments();
}

bool RemoteControl::OperationsPending() {
    // A capture that ended on its own (a stalled device) finishes what waited for it.
    if (bode_ && bode_->analyzer().Running()) return true;
    return (singleArmed_ || stopPending_ || runAwaited_) && parts_.capture.Capturing();
}

void RemoteControl::Run() {
    parts_.panel.Click("Label1");  // Start
    singleArmed_ = stopPending_ = false;
    runAwaited_ = parts_.capture.Capturing();
}

void RemoteControl::Stop() {
    singleArmed_ = runAwaited_ = stopPending_ = false;
    parts_.panel.Click("Label4");
}

void RemoteControl::Single() {
    if (!parts_.capture.Capturing()) parts_.panel.Click("Label1");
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
    ChooseInput(parts_.state, parts_.capture.ListInputs(), number);
}

const ScopeState& RemoteControl::State() {
    return parts_.state;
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
