#pragma once
// A fresh record through the start-up defaults, set as the sweep tests need it: zoom 5 with
// zoomScaled 4.66 (as the zoom commands leave it), left channel, DC coupling, trigger off.

#include <memory>

#include "core/ScopeState.h"
#include "panel/Startup.h"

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
