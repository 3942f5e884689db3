#pragma once
// The signal generator's rows of the SCPI tree (:SOURce<n>:... and :OUTPut...), reaching the
// generator through RemoteHost::Generator().

#include "remote/ScpiCall.h"

void SourceFunction(ScpiCall& call);
void SourceFunctionQuery(ScpiCall& call);
void SourceFrequency(ScpiCall& call);
void SourceFrequencyQuery(ScpiCall& call);
void SourceLevel(ScpiCall& call);
void SourceLevelQuery(ScpiCall& call);
void SourceOffset(ScpiCall& call);
void SourceOffsetQuery(ScpiCall& call);
void SourcePhase(ScpiCall& call);
void SourcePhaseQuery(ScpiCall& call);
void SourceDutyCycle(ScpiCall& call);
void SourceDutyCycleQuery(ScpiCall& call);
void SourceSweepStart(ScpiCall& call);
void SourceSweepStartQuery(ScpiCall& call);
void SourceSweepStop(ScpiCall& call);
void SourceSweepStopQuery(ScpiCall& call);
void SourceSweepTime(ScpiCall& call);
void SourceSweepTimeQuery(ScpiCall& call);
void OutputCatalogQuery(ScpiCall& call);
void OutputDevice(ScpiCall& call);
void OutputDeviceQuery(ScpiCall& call);
void OutputState(ScpiCall& call);
void OutputStateQuery(ScpiCall& call);
