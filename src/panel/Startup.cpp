#include "panel/Startup.h"

#include "core/Colors.h"
#include "panel/SettingsFile.h"

void SetStartupDefaults(ScopeState& s) {
    s.setupBusy = 1;
    s.loadOhms = 8.0f;
    s.trigTolerance = 100;
    s.bufferBytes = 16384;
    s.cursor1X = 1000;
    s.cursor2X = 3000;
    s.refLeft = 1.0f;
    s.refRight = 1.0f;
    s.zoom = 5.0f;
    s.zoomScaled = 5.0f;  // not zoom x 0.932: the default is not derived
    s.gainLeft = 1.0f;
    s.gainRight = 1.0f;
    s.traceColor = kGreen;
    s.levelUnitDivisor = 1000.0;
    s.settingsPath = DefaultSettingsPath();
    // Files are opened and closed within one command, so at start-up nothing is open.
    s.fileNumber = 1;
}

void RepairLoadedValues(ScopeState& s) {
    if (s.loadOhms == 0.0f) s.loadOhms = 8.0f;
    if (s.logInterval == 0.0) s.logInterval = 60.0;
    if (s.graphWidth < 1) s.graphWidth = 60;
}

void RepairStartupFields(ScopeState& s) {
    if (s.zoom == 1.0f) s.bufferBytes = 32768;
    if (s.vPosLeft == 0) s.vPosLeft = -220;
    if (s.vPosRight == 0) s.vPosRight = -220;
    // A mode that is none of the three (empty on a first start) counts as "L", so that the
    // left channel is drawn under the lit Left lamp. channelMode itself stays as it was read.
    if (s.dualMode == 0) {
        s.channelCode = 1;
        if (s.channelMode == "R") s.channelCode = 0;
        if (s.channelMode == "M") s.channelCode = 2;
    }
}

void FinishStartup(ScopeState& s) {
    s.setupBusy = 0;
    s.cursorsOn = 0;
}
