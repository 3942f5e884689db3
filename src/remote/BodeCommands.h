#pragma once
// The network analyzer's rows of the SCPI tree (:BODE:...), reaching the analyzer through
// RemoteHost::Bode().

#include "remote/ScpiCall.h"

void BodeStart(ScpiCall& call);
void BodeStartQuery(ScpiCall& call);
void BodeStop(ScpiCall& call);
void BodeStopQuery(ScpiCall& call);
void BodePoints(ScpiCall& call);
void BodePointsQuery(ScpiCall& call);
void BodeLevel(ScpiCall& call);
void BodeLevelQuery(ScpiCall& call);
void BodeModeCommand(ScpiCall& call);
void BodeModeQuery(ScpiCall& call);
void BodeRun(ScpiCall& call);
void BodeStateQuery(ScpiCall& call);
void BodeAbort(ScpiCall& call);
void BodeDataQuery(ScpiCall& call);
void BodeCalibrate(ScpiCall& call);
void BodeCalibrationUse(ScpiCall& call);
void BodeCalibrationUseQuery(ScpiCall& call);
void BodeDelayQuery(ScpiCall& call);
