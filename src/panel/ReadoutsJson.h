#pragma once
// The face's read-outs after a sweep as a JSON object, for scripts: the two levels with their
// unit, the frequency (or cursor) read-out, the timebase, the V/div captions and the trigger.

#include <string>

#include "core/PanelView.h"
#include "core/ScopeState.h"

// One object, two-space indented, ending with a line end. Texts are as the face shows them.
std::string ReadoutsJson(const ScopeState& s, const PanelView& panel);

// A JSON string literal, quotes included; bytes that are not valid UTF-8 become U+FFFD.
std::string JsonString(const std::string& text);

// The shortest form that reads back to the same double; null for infinities and NaN.
std::string JsonNumber(double v);
