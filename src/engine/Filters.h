#pragma once
// Stage 1 of the sweep: channel extraction into leftTrace/rightTrace, through the selected
// display filter (LP2, HP2, LP4, LP6, BP2, Awt) if any.

#include "core/ScopeState.h"

void ExtractChannels(ScopeState& s);
