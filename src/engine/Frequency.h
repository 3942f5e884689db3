#pragma once
// Frequency and time read-outs: gain autorange (stage 3), cursor lines and read-out (stage 11),
// dominant frequency and zoom autorange (stage 13), and the cursor read-out rule.

#include <optional>
#include <string>

#include "core/PanelView.h"
#include "core/ScopeState.h"
#include "platform/Surface.h"

void GainAutorange(ScopeState& s, PanelView& panel);
void CursorStage(ScopeState& s, PanelView& panel, Surface& picture1);
void FrequencyStage(ScopeState& s, PanelView& panel);

// The sweep multiplies M x |d| first; the pointer handler and ms/Hz take |d| x (1 / 0.92) first.
// The two orders can differ in the last digit of the cut text.
enum class CursorProductOrder { Sweep, Pointer };

// The text Text15 gets from the two cursors, or nothing when it must keep its text.
std::optional<std::string> CursorReadoutText(const ScopeState& s, CursorProductOrder order);
