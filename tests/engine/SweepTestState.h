#pragma once
// A fresh record through the start-up defaults, set as the sweep tests need it: zoom 5 with
// zoomScaled 4.66 (as the zoom commands leave it), left channel, DC coupling, trigger off; and
// the fixture of the sweep tests around it, with recording surfaces and the FFT tables built.

#include <gtest/gtest.h>

#include <memory>

#include "core/PanelView.h"
#include "core/ScopeState.h"
#include "engine/AudioFFT.h"
#include "engine/Sweep.h"
#include "panel/Startup.h"
#include "support/RecordingSurface.h"

inline std::unique_ptr<ScopeState> MakeSweepTestState() {
    auto s = MakeScopeState();
    SetStartupDefaults(*s);
    s->channelMode = "L";
    RepairStartupFields(*s);
    FinishStartup(*s);
    s->zoomScaled = 5.0f * 0.932f;
    s->dcTrigger = 1;
    return s;
}

class SweepFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        InitFFT();
        FillFftWindow(s);
    }

    std::unique_ptr<ScopeState> state = MakeSweepTestState();
    ScopeState& s = *state;
    PanelView panel;
    RecordingSurface picture1;
    RecordingSurface picture3;
    Screen screen{picture1, picture3};
};
