#pragma once
// A WindowHost for tests: counts what the commands asked of the main window.

#include "panel/FrontPanel.h"

class FakeWindowHost : public WindowHost {
  public:
    void Minimize() override { ++minimized; }
    void CloseWindow() override { ++closed; }

    int minimized = 0;
    int closed = 0;
};
