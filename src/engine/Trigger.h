#pragma once
// The trigger: the search for trigger candidates over both traces (with the level extremes and
// the L+R sum gathered in the same walk), the sweep window taken from the chosen candidate, and
// the clearing of the candidates after each sweep.

#include "core/ScopeState.h"

// Stage 2: fills leftScan/rightScan, the four candidates, trigNotFound and the level extremes;
// in L+R mode leftScan then holds the sum of both traces.
void TriggerSearch(ScopeState& s);

// Stage 7: sweepStart and sweepEnd from the trigger candidate, trigDelay and zoom.
void SetSweepWindow(ScopeState& s);

// Stage 10: the four candidates back to 0.
void ClearTriggerCandidates(ScopeState& s);
