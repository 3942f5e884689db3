#pragma once
// The scope screen: the timebase caption, the screen preparation before each sweep (persistence,
// cursor background, clear, grid), the AC coupling offsets and the drawing of the traces.

#include "core/PanelView.h"
#include "core/ScopeState.h"
#include "platform/Surface.h"

// Stage 4, also called after a file load or a snapshot recall: msPerDivText and Label8.
void Update(ScopeState& s, PanelView& panel);

// Stage 5: keeps the screen as background (persistence) or hands the previous screen without its
// cursor lines to picture3, then clears picture1 and draws the grid.
void PrepareScreen(ScopeState& s, Surface& picture1, Surface& picture3);

// Stage 6: acOffsetLeft and acOffsetRight.
void ComputeAcOffsets(ScopeState& s);

// Stage 8: the traces of the sweep window in the current display mode, and the trigger level
// marker of the slope trigger.
void DrawTraces(ScopeState& s, Surface& picture1);
