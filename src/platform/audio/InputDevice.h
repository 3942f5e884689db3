#pragma once
// One open input device of the audio backend: a capture thread that fills the CaptureBuffer it
// was given. Created, started, reset and destroyed on the UI thread.

class InputDevice {
  public:
    // Stops and joins the capture thread.
    virtual ~InputDevice() = default;
    virtual bool start() = 0;
    // Stops recording and joins the capture thread; the caller then returns a queued buffer.
    virtual void reset() = 0;
};
