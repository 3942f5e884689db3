#pragma once
// The start-up steps of the record that need no widgets.

#include "core/ScopeState.h"

// Step 3: the defaults before the settings file is read.
void SetStartupDefaults(ScopeState& s);
// Step 5: repairs of loaded values (loadOhms 0, logInterval 0, graphWidth below 1).
void RepairLoadedValues(ScopeState& s);
// The field-only repairs made while the indicators are set (step 6): bufferBytes at zoom 1,
// vPosLeft/vPosRight 0 to -220, channelCode from channelMode (any other mode counts as "L").
void RepairStartupFields(ScopeState& s);
// Step 10: setupBusy and cursorsOn back to 0.
void FinishStartup(ScopeState& s);
