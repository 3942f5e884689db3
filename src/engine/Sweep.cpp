#include "engine/Sweep.h"

#include "engine/Render.h"
#include "engine/Trigger.h"

// Extraction, levels, autoranges, cursors and frequency join the sweep as they land.
void doscope(ScopeState& s, PanelView& panel, Screen& screen) {
    TriggerSearch(s);
    Update(s, panel);
    PrepareScreen(s, screen.picture1, screen.picture3);
    ComputeAcOffsets(s);
    SetSweepWindow(s);
    DrawTraces(s, screen.picture1);
    ClearTriggerCandidates(s);

    s.peakMaxLeft = 0;
    s.peakMinLeft = 0;
    s.peakMaxRight = 0;
    s.peakMinRight = 0;
    s.trigNotFound = 0;
}
