#pragma once
// The capture loop, driven by events rather than by waiting: Start opens the input and queues the
// one buffer; each time the device reports it done, the buffer is copied into samples, swept, and
// queued again with bufferBytes read afresh. Stop (or a stalled device) closes the input and draws
// the final sweep. Called on the UI thread only; the platform glue calls OnBufferDone when the
// device reports a buffer done and OnStalled when none has been done for kStallMilliseconds.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/PanelView.h"
#include "core/ScopeState.h"
#include "engine/CaptureCommands.h"
#include "engine/Sweep.h"
#include "platform/MessageBox.h"
#include "platform/SoundInput.h"

class CaptureLoop : public CaptureCommands {
  public:
    using SweepFunction = std::function<void(ScopeState&, PanelView&, Screen&)>;

    // A device that has delivered no buffer for this long is taken as gone.
    static constexpr int kStallMilliseconds = 2000;

    CaptureLoop(ScopeState& s, PanelView& panel, Screen& screen, MessageBox& messages,
                SoundInput& input, SweepFunction sweep = doscope);
    // Closes an open input (its capture thread ends with it); touches nothing else.
    ~CaptureLoop() override;
    CaptureLoop(const CaptureLoop&) = delete;
    CaptureLoop& operator=(const CaptureLoop&) = delete;

    // Does nothing while already capturing.
    void Start() override;
    void Stop() override;
    void CloseInput() override;

    // The device reported the queued buffer done. Stale reports (after Stop, or for a buffer not
    // yet done) are ignored. Returns whether a buffer was taken and swept.
    bool OnBufferDone();
    // No buffer done for kStallMilliseconds: close the input, return to the stopped state, and
    // then say so in a message box.
    void OnStalled();
    static constexpr const char* kStalledMessage =
        "The sound input stopped delivering data. Capture has been stopped.";
    // The device said it went away (its source removed, the sound server gone): the same as a
    // stall, at once and with its own message.
    bool InputLost() { return Capturing() && input_.lost(waveIn_); }
    void OnLost();
    static constexpr const char* kLostMessage =
        "The sound input went away (unplugged, removed or its sound server stopped). Capture has "
        "been stopped.";
    // What the open device last reported of its timing (see SoundInput::stamp).
    std::optional<StreamStamp> InputStamp() { return input_.stamp(waveIn_); }

    bool Capturing() const { return waveIn_ != kNoWaveIn; }
    // A command changed bufferBytes (Load, a zoom step): the queued buffer is queued again at the
    // new size, so that the very next buffer has it. Returns whether it was.
    bool FollowBufferBytes();
    // Size of the buffer now queued, in bytes (0 when none is).
    int32_t QueuedBytes() const { return queuedBytes_; }

    // The size the next buffer is queued with: bufferBytes kept inside the sample array and to
    // whole frames, since a loaded display file may have set it to any count.
    static int32_t CaptureBytes(int32_t bufferBytes);

  private:
    void QueueBuffer();
    // Resets and closes the device; true when one was open (the loop has ended).
    bool CloseDevice();
    void EndCapture();

    ScopeState& s_;
    PanelView& panel_;
    Screen& screen_;
    MessageBox& messages_;
    SoundInput& input_;
    SweepFunction sweep_;
    WaveFormat waveFormat_;
    WaveInHandle waveIn_ = kNoWaveIn;
    int32_t queuedBytes_ = 0;
};

// The input devices' display names in device-number order (an entry's index is its number).
std::vector<std::string> InputDeviceNames(SoundInput& input);
