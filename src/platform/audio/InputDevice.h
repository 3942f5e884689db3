#pragma once
// One open input device of the audio backend, delivering into the CaptureBuffer it was given from
// a thread of its own (a library's callback or a capture thread). Created and started on the UI
// thread; the owner shuts the buffer down before it resets and destroys the device, which may
// then block in a driver, so the owner does that away from the UI thread.

class InputDevice {
  public:
    // Closes the device.
    virtual ~InputDevice() = default;
    virtual bool start() = 0;
    // Stops recording; no write into the buffer follows.
    virtual void reset() = 0;
};
