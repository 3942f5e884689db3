#include "app/program/CaptureHost.h"

#include "platform/audio/SystemSoundInput.h"

CaptureHost::CaptureHost(ScopeState& s, PanelView& panel, Screen& screen, MessageBox& messages,
                         QObject* parent)
    : CaptureHost(s, panel, screen, messages, std::make_unique<SystemSoundInput>(), parent) {}

CaptureHost::CaptureHost(ScopeState& s, PanelView& panel, Screen& screen, MessageBox& messages,
                         std::unique_ptr<SoundInput> input, QObject* parent)
    : QObject(parent),
      s_(s),
      input_(std::move(input)),
      loop_(s, panel, screen, messages, *input_, [this](ScopeState& st, PanelView& pv, Screen& sc) {
          doscope(st, pv, sc);
          // Mirrored at once: after a stall the blue lamp and the last sweep show before the
          // message box does.
          emit swept();
      }) {
    input_->setContinuousRing(&ring_);
    // Runs on the device's capture thread: only post, the UI thread does the rest.
    input_->setDoneHandler([this] {
        QMetaObject::invokeMethod(this, &CaptureHost::BufferDone, Qt::QueuedConnection);
    });
    watchdog_.setSingleShot(true);
    connect(&watchdog_, &QTimer::timeout, this, &CaptureHost::Stalled);
}

CaptureHost::~CaptureHost() = default;

void CaptureHost::ArmWatchdog() {
    if (!loop_.Capturing()) {
        awaitingFirstBuffer_ = false;
        watchdog_.stop();
        return;
    }
    watchdog_.start(awaitingFirstBuffer_ ? kFirstBufferFactor * stallMilliseconds_
                                         : stallMilliseconds_);
}

void CaptureHost::Start() {
    const bool wasCapturing = loop_.Capturing();
    loop_.Start();
    if (!wasCapturing) awaitingFirstBuffer_ = true;
    ArmWatchdog();
}

void CaptureHost::Stop() {
    loop_.Stop();
    ArmWatchdog();
}

void CaptureHost::CloseInput() {
    loop_.CloseInput();
    ArmWatchdog();
}

void CaptureHost::BeginCommand() {
    ++commandDepth_;
}

void CaptureHost::EndCommand() {
    if (commandDepth_ == 0 || --commandDepth_ > 0) return;
    // A buffer that finished during the command at the old size is dropped with the re-queue.
    if (loop_.FollowBufferBytes()) {
        bufferWaiting_ = false;
        ArmWatchdog();
    }
    // Posted rather than run here: the guard ends inside a handler that is still on the stack.
    if ((bufferWaiting_ || stallWaiting_) && !resumePosted_) {
        resumePosted_ = true;
        QMetaObject::invokeMethod(this, &CaptureHost::Resume, Qt::QueuedConnection);
    }
}

void CaptureHost::Resume() {
    resumePosted_ = false;
    if (InCommand()) return;  // another command began first; its end posts again
    const bool stall = stallWaiting_;
    bufferWaiting_ = stallWaiting_ = false;
    if (stall)
        Stalled();
    else
        BufferDone();
}

void CaptureHost::BufferDone() {
    if (InCommand()) {
        bufferWaiting_ = true;
        return;
    }
    if (loop_.InputLost()) {
        CommandGuard guard(*this);  // the message box is modal
        loop_.OnLost();
        ArmWatchdog();
        return;
    }
    if (loop_.OnBufferDone()) BufferSwept();
}

void CaptureHost::BufferSwept() {
    awaitingFirstBuffer_ = false;
    ArmWatchdog();
}

void CaptureHost::Stalled() {
    // The watchdog keeps running through commands, so that a stream of pointer moves cannot
    // hide a dead device; whether it really stalled is decided when the commands are over.
    if (InCommand()) {
        stallWaiting_ = true;
        return;
    }
    // A buffer that finished while a long command held the UI thread is no stall.
    if (loop_.OnBufferDone()) {
        BufferSwept();
        return;
    }
    CommandGuard guard(*this);  // the stall's message box is modal
    loop_.OnStalled();
    ArmWatchdog();
}

std::vector<std::string> CaptureHost::InputDeviceNames() {
    return ::InputDeviceNames(*input_);
}

InputListing CaptureHost::ListInputs(bool adopt) {
    InputListing listing = ::ListInputs(*input_);
    FollowChosenInput(s_, listing, adopt);
    return listing;
}
