#pragma once
// Stage 9 of the sweep: level read-outs, reference capture and volts-per-division captions.

#include "panel/PanelView.h"
#include "panel/ScopeState.h"

void UpdateLevelReadouts(ScopeState& s, PanelView& panel);
