/*
 * Declares the generator's command handlers and a description of each numeric parameter: its
 * quantity, its lower and upper bound, and the value a default ChannelSettings starts with. When a
 * value is set, the generator checks it again against the rest of the channel, so passing these
 * bounds alone does not make a value accepted. NamedOutput is declared here so the network
 * analyzer's commands can share it.
 */
#pragma once
// The signal generator's rows of the SCPI tree (:SOURce<n>:... and :OUTPut...), reaching the
// generator through RemoteHost::Generator().

#include <functional>
#include <string>
#include <vector>

#include "generator/GeneratorSettings.h"
#include "remote/ScpiCall.h"

// The numeric parameters, from the generator's own limits and first-start settings.
inline constexpr ScpiNumeric kSourceFrequencyParam{ScpiQuantity::Frequency, kMinFrequency,
                                                   kMaxFrequency, ChannelSettings{}.frequency};
// SetChannel can still refuse a level inside these bounds if, together with the offset, it would
// pass full scale.
inline constexpr ScpiNumeric kSourceLevelParam{ScpiQuantity::Level, kMinLevel, kMaxLevel,
                                               ChannelSettings{}.level};
// Offset and phase are bounded symmetrically about zero, with one limit constant serving both
// sides.
inline constexpr ScpiNumeric kSourceOffsetParam{ScpiQuantity::Fraction, -kMaxOffset, kMaxOffset,
                                                ChannelSettings{}.offset};
inline constexpr ScpiNumeric kSourcePhaseParam{ScpiQuantity::Angle, -kMaxPhase, kMaxPhase,
                                               ChannelSettings{}.phase};
inline constexpr ScpiNumeric kSourceDutyParam{ScpiQuantity::Percent, kMinDuty, kMaxDuty,
                                              ChannelSettings{}.duty};
// The sweep's start and stop take the same bounds as the steady frequency.
inline constexpr ScpiNumeric kSourceSweepStartParam{ScpiQuantity::Frequency, kMinFrequency,
                                                    kMaxFrequency, ChannelSettings{}.sweepStart};
inline constexpr ScpiNumeric kSourceSweepStopParam{ScpiQuantity::Frequency, kMinFrequency,
                                                   kMaxFrequency, ChannelSettings{}.sweepStop};
inline constexpr ScpiNumeric kSourceSweepTimeParam{ScpiQuantity::Time, kMinSweepTime, kMaxSweepTime,
                                                   ChannelSettings{}.sweepTime};

// The output device as :OUTPut:DEVice? names it: none chosen is the system's default, which the
// list names first.
std::string NamedOutput(const std::string& device,
                        const std::function<std::vector<std::string>()>& list);

// Each handler takes its arguments from the call and answers or raises errors on it; none of them
// returns a result.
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
