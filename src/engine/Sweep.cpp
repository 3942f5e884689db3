#include "engine/Sweep.h"

#include "engine/Filters.h"
#include "engine/Frequency.h"
#include "engine/Levels.h"
#include "engine/Render.h"
#include "engine/Trigger.h"

void doscope(ScopeState& s, PanelView& panel, Screen& screen) {
    ExtractChannels(s);                                  // 1
    TriggerSearch(s);                                    // 2
    GainAutorange(s, panel);                             // 3
    Update(s, panel);                                    // 4
    PrepareScreen(s, screen.picture1, screen.picture3);  // 5
    ComputeAcOffsets(s);                                 // 6
    SetSweepWindow(s);                                   // 7
    DrawTraces(s, screen.picture1);                      // 8
    UpdateLevelReadouts(s, panel);                       // 9
    ClearTriggerCandidates(s);                           // 10
    CursorStage(s, panel, screen.picture1);              // 11
    // 12, 13: the frequency stage skips a statement whose value does not fit, and goes on.
    FrequencyStage(s, panel);

    // 14: the extremes and the trigger flag start every sweep afresh.
    s.peakMaxLeft = 0;
    s.peakMinLeft = 0;
    s.peakMaxRight = 0;
    s.peakMinRight = 0;
    s.trigNotFound = 0;
}
