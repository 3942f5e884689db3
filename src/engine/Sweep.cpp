#include "engine/Sweep.h"

#include "panel/TextForms.h"

void Update(ScopeState& s, PanelView& panel) {
    double value = 10000.0 / 16384.0 * 30.0 / s.zoom;
    s.msPerDivText = FirstChars(GeneralText(value), 4);
    panel.Label8.text = s.msPerDivText + " ms/div";
}

// The stages arrive with the engine; until then a sweep only sets the timebase caption.
void doscope(ScopeState& s, PanelView& panel, Screen& screen) {
    (void)screen;
    Update(s, panel);
}
