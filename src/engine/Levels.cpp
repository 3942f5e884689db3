#include "engine/Levels.h"

#include <cmath>
#include <cstdint>

#include "core/TextForms.h"

namespace {

double PeakToPeak(int32_t peakMax, int32_t peakMin) {
    return std::fabs(static_cast<double>(peakMax) - static_cast<double>(peakMin));
}

// A silent channel (ratio 0) keeps its last level and read-out.
void UpdateChannel(const ScopeState& s, double pp, float ref, double& level, Caption& box,
                   double& unitDivisor) {
    double ratio = pp / static_cast<double>(ref);
    if (ratio == 0) return;
    level = 20 * std::log(ratio) / std::log(10.0);
    // Within a tenth of a decibel of the reference reads as exactly on it.
    if (level > -0.1 && level < 0.1) level = 0;
    if (s.levelFormat == 0) {
        // dBr: the value stays.
    } else if (s.levelFormat == 1) {
        level = ratio * 1000;
    } else {
        level = ratio * ratio / static_cast<double>(s.loadOhms);
    }
    box.text = ScreenTextCut(level, 6);
    unitDivisor = s.levelFormat == 1 ? 1000.0 : 1.0;
}

// Assigned, then extended in place: the caption keeps its capacity from one sweep to the next.
void SetVoltsPerDiv(Caption& caption, float product) {
    caption.text = PatternText(4633.5 / static_cast<double>(product), 4);
    caption.text += " V/div";
}

}  // namespace

void UpdateLevelReadouts(ScopeState& s, PanelView& panel) {
    // A reference of 0 (never set, damaged file, silent capture) counts as 1.
    if (s.refLeft == 0) s.refLeft = 1.0f;
    if (s.refRight == 0) s.refRight = 1.0f;

    double ppLeft = PeakToPeak(s.peakMaxLeft, s.peakMinLeft);
    double ppRight = PeakToPeak(s.peakMaxRight, s.peakMinRight);

    if (s.refCapture == 1) {
        s.refLeft = static_cast<float>(ppLeft);
        s.refRight = static_cast<float>(ppRight);
        s.refCapture = 0;
        if (s.refLeft == 0) s.refLeft = 1.0f;
        if (s.refRight == 0) s.refRight = 1.0f;
    }

    UpdateChannel(s, ppLeft, s.refLeft, s.levelLeft, panel.Text9, s.levelUnitDivisor);
    UpdateChannel(s, ppRight, s.refRight, s.levelRight, panel.Text12, s.levelUnitDivisor);

    if (s.refSet == 1) {
        panel.lblVscaleL.visible = true;
        panel.lblVscaleR.visible = true;
        float productLeft = s.refLeft * s.gainLeft;
        float productRight = s.refRight * s.gainRight;
        // With either product 0 the captions keep their previous text.
        if (productLeft != 0 && productRight != 0) {
            SetVoltsPerDiv(panel.lblVscaleL, productLeft);
            SetVoltsPerDiv(panel.lblVscaleR, productRight);
        }
    } else {
        panel.lblVscaleL.visible = false;
        panel.lblVscaleR.visible = false;
    }
}
