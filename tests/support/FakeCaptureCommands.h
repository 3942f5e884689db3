#pragma once
// CaptureCommands for tests: counts the calls and opens no sound input.

#include "engine/CaptureCommands.h"

class FakeCaptureCommands : public CaptureCommands {
  public:
    void Start() override { ++starts; }
    void Stop() override { ++stops; }
    void CloseInput() override { ++inputsClosed; }

    int starts = 0;
    int stops = 0;
    int inputsClosed = 0;
};
