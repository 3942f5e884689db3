#pragma once
// Volts per channel over the remote: :INPut<n>:CALibration:VOLTs (an input's V RMS at 0 dBFS),
// :SOURce<n>:CALibration:VOLTs (the generator output's), their queries and :CLEar, and
// :MEASure:UNIT?. Stored through RemoteHost::SetVoltsCalibration, so qm7104.conf keeps them.

#include "core/VoltsCalibration.h"
#include "remote/ScpiCall.h"

// DEFault is 1 V RMS at 0 dBFS, where volts read as dBFS would.
inline constexpr ScpiNumeric kCalibrationVoltsParam{ScpiQuantity::Voltage, kMinCalibrationVolts,
                                                    kMaxCalibrationVolts, 1.0};

void InputCalibrationVolts(ScpiCall& call);
void InputCalibrationVoltsQuery(ScpiCall& call);
void InputCalibrationClear(ScpiCall& call);
void SourceCalibrationVolts(ScpiCall& call);
void SourceCalibrationVoltsQuery(ScpiCall& call);
void SourceCalibrationClear(ScpiCall& call);
// V on a calibrated input, FS otherwise; CHANnel<n> as the measurements take it.
void MeasureUnitQuery(ScpiCall& call);
