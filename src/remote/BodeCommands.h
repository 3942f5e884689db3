/*
 * Declares one handler for each :BODE: command and query, and the descriptions of their four
 * number parameters. Each parameter's starting value is read from a default-constructed
 * BodeSettings, so changing a default there also changes the default the SCPI side reports.
 */
#pragma once
// The network analyzer's rows of the SCPI tree (:BODE:...), reaching the analyzer through
// RemoteHost::Bode().

#include "analysis/BodeTypes.h"
#include "remote/ScpiCall.h"

// The numeric parameters, from the analyzer's own limits and first-start settings.
inline constexpr ScpiNumeric kBodeStartParam{ScpiQuantity::Frequency, kBodeMinHz, kBodeMaxHz,
                                             BodeSettings{}.startHz};
inline constexpr ScpiNumeric kBodeStopParam{ScpiQuantity::Frequency, kBodeMinHz, kBodeMaxHz,
                                            BodeSettings{}.stopHz};
// Points per decade has no unit. BodePoints also refuses any value that is not a whole number
// smaller than a million in size.
inline constexpr ScpiNumeric kBodePointsParam{ScpiQuantity::None, kBodeMinPointsPerDecade,
                                              kBodeMaxPointsPerDecade,
                                              BodeSettings{}.pointsPerDecade};
inline constexpr ScpiNumeric kBodeLevelParam{ScpiQuantity::Level, kBodeMinLevelDbfs,
                                             kBodeMaxLevelDbfs, BodeSettings{}.levelDbfs};

// A setter that is refused reports an error on the call and leaves the settings unchanged. A query
// replies from the analyzer's current settings.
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
void BodeDelaySpreadQuery(ScpiCall& call);
void BodeOutputDevice(ScpiCall& call);
void BodeOutputDeviceQuery(ScpiCall& call);
void BodeInputDevice(ScpiCall& call);
void BodeInputDeviceQuery(ScpiCall& call);
