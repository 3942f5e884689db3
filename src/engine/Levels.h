#pragma once
// Stage 9 of the sweep: level read-outs, reference capture and volts-per-division captions.

#include "core/PanelView.h"
#include "core/ScopeState.h"

void UpdateLevelReadouts(ScopeState& s, PanelView& panel);
