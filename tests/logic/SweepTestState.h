#pragma once
// A fresh record with the instrument's start-up values, as the sweep tests need them: zoom 5,
// 16384-byte buffers, gains 1, positions -220, left channel, DC coupling, trigger off.

#include <memory>

#include "panel/ScopeState.h"

inline std::unique_ptr<ScopeState> MakeSweepTestState() {
    auto s = MakeScopeState();
    s->bufferBytes = 16384;
    s->zoom = 5.0f;
    s->zoomScaled = 5.0f * 0.932f;
    s->gainLeft = 1.0f;
    s->gainRight = 1.0f;
    s->vPosLeft = -220;
    s->vPosRight = -220;
    s->channelCode = 1;
    s->dcTrigger = 1;
    s->trigTolerance = 100;
    s->cursor1X = 1000;
    s->cursor2X = 3000;
    s->traceColor = kGreen;
    s->refLeft = 1.0f;
    s->refRight = 1.0f;
    s->loadOhms = 8.0f;
    s->levelUnitDivisor = 1000.0;
    return s;
}
