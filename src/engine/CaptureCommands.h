#pragma once
// What the front panel asks of the capture: the Start and Stop commands, and closing the input
// on Off. Called on the UI thread.

class CaptureCommands {
public:
    virtual ~CaptureCommands() = default;
    virtual void Start() = 0;
    virtual void Stop() = 0;
    // Resets and closes the input (harmless when closed); does not touch running or the lamp.
    virtual void CloseInput() = 0;
};
