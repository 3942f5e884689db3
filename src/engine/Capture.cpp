#include "engine/Capture.h"

#include <algorithm>

#include "engine/InputChoice.h"

namespace {
constexpr int32_t kBytesPerFrame = 4;
// The capture may fill every value of samples but the last (index 32800).
constexpr int32_t kMaxCaptureBytes = (kSampleArraySize - 1) * 2;
}  // namespace

CaptureLoop::CaptureLoop(ScopeState& s, PanelView& panel, Screen& screen, MessageBox& messages,
                         SoundInput& input, SweepFunction sweep)
    : s_(s),
      panel_(panel),
      screen_(screen),
      messages_(messages),
      input_(input),
      sweep_(std::move(sweep)) {}

CaptureLoop::~CaptureLoop() {
    CloseDevice();
}

int32_t CaptureLoop::CaptureBytes(int32_t bufferBytes) {
    int32_t bytes = std::clamp(bufferBytes, kBytesPerFrame, kMaxCaptureBytes);
    return bytes - bytes % kBytesPerFrame;
}

void CaptureLoop::Start() {
    // A second Start while capturing would open the device again; it is simply ignored.
    if (Capturing()) return;
    waveFormat_ = WaveFormat{};
    // Listed afresh: the chosen device is opened by the number it has now, and a device that has
    // gone opens nothing, whichever now has its old number.
    if (FollowChosenInput(s_, ListInputs(input_))) waveIn_ = input_.open(s_.deviceId, waveFormat_);
    if (waveIn_ == kNoWaveIn) {
        messages_.show("Wave input device didn't open!", "Ack!", MessageIcon::Warning);
        return;
    }
    input_.start(waveIn_);
    panel_.Text28 = kLampOn;
    s_.running = 1;
    QueueBuffer();
}

void CaptureLoop::QueueBuffer() {
    queuedBytes_ = CaptureBytes(s_.bufferBytes);
    input_.addBuffer(waveIn_, queuedBytes_);
}

bool CaptureLoop::FollowBufferBytes() {
    if (!Capturing() || queuedBytes_ == 0 || CaptureBytes(s_.bufferBytes) == queuedBytes_)
        return false;
    QueueBuffer();
    return true;
}

bool CaptureLoop::OnBufferDone() {
    if (!Capturing() || queuedBytes_ == 0 || !input_.isDone(waveIn_)) return false;
    // Only the first queuedBytes / 2 values change: frames beyond them keep older data, which
    // the sweep also reads.
    input_.takeBuffer(waveIn_, s_.samples.data(), static_cast<size_t>(queuedBytes_ / 2));
    s_.loadedFrames = 0;
    queuedBytes_ = 0;
    sweep_(s_, panel_, screen_);
    if (Capturing()) QueueBuffer();
    return true;
}

bool CaptureLoop::CloseDevice() {
    if (!Capturing()) return false;
    input_.reset(waveIn_);
    input_.close(waveIn_);
    waveIn_ = kNoWaveIn;
    queuedBytes_ = 0;
    return true;
}

void CaptureLoop::CloseInput() {
    // Closing ends the loop, which draws its final sweep.
    if (CloseDevice()) sweep_(s_, panel_, screen_);
}

void CaptureLoop::EndCapture() {
    bool wasCapturing = CloseDevice();
    s_.running = 0;
    panel_.Text28 = kLampOff;
    if (wasCapturing) sweep_(s_, panel_, screen_);
}

void CaptureLoop::Stop() {
    EndCapture();
}

void CaptureLoop::OnStalled() {
    if (!Capturing()) return;
    // The user sees the stopped state (blue lamp, final sweep) before being told why.
    EndCapture();
    messages_.show(kStalledMessage, "", MessageIcon::Warning);
}

void CaptureLoop::OnLost() {
    if (!Capturing()) return;
    EndCapture();
    messages_.show(kLostMessage, "", MessageIcon::Warning);
}

std::vector<std::string> InputDeviceNames(SoundInput& input) {
    std::vector<std::string> names;
    int32_t count = input.deviceCount();
    for (int32_t id = 0; id < count; ++id) names.push_back(input.deviceName(id));
    return names;
}
