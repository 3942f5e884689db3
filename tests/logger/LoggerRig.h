#pragma once
// A data logger on a fresh record through the real start-up defaults, with simulated time, a
// recording graph surface and recorded message boxes. The panel shows its design texts, as on
// the first open of Frame2.

#include <memory>

#include "core/PanelView.h"
#include "core/ScopeState.h"
#include "logger/DataLogger.h"
#include "panel/Startup.h"
#include "support/FakeMessageBox.h"
#include "support/FakeTime.h"
#include "support/RecordingSurface.h"

struct LoggerRig {
    explicit LoggerRig(double startOfDaySeconds = 12 * 3600.0) : time(startOfDaySeconds) {
        SetStartupDefaults(*s);
        RepairLoadedValues(*s);
        FinishStartup(*s);
    }

    // One tick after setting the levels the sweep would have left.
    void TickWith(double left, double right) {
        s->levelLeft = left;
        s->levelRight = right;
        time.Advance(time.period() / 1000.0);
    }

    std::unique_ptr<ScopeState> s = MakeScopeState();
    PanelView panel;
    LoggerView view;
    RecordingSurface picture4;
    FakeTime time;
    FakeMessageBox messages;
    DataLogger logger{*s, panel, view, picture4, time, time, messages};
};
