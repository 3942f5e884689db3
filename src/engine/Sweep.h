#pragma once
// The sweep: turns whatever the sample buffer holds into the screen and its read-outs.

#include "engine/Render.h"
#include "core/PanelView.h"
#include "core/ScopeState.h"
#include "platform/Surface.h"

// The scope screen and its hidden cursor-background surface.
struct Screen {
    Surface& picture1;
    Surface& picture3;
};

// One full sweep over ScopeState::samples under the current settings.
void doscope(ScopeState& s, PanelView& panel, Screen& screen);
