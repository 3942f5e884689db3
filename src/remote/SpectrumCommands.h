#pragma once
// The spectrum analyzer's rows of the SCPI tree (:SPECtrum:...), reaching the analyzer through
// RemoteHost::SpectrumAnalysis(). The read-outs are those of the input's last moments, with the
// analyzer's window open or not.

#include "analysis/SpectrumPreferences.h"
#include "remote/ScpiCall.h"

// The numeric parameters, from the analyzer's own limits and first-start settings. An average
// of 1 is no averaging, as at first.
inline constexpr ScpiNumeric kSpectrumSizeParam{ScpiQuantity::None, SpectrumSettings::kMinSize,
                                                SpectrumSettings::kMaxSize,
                                                static_cast<double>(SpectrumSettings{}.size)};
inline constexpr ScpiNumeric kSpectrumAverageParam{
    ScpiQuantity::None, 1, SpectrumPreferences::kMaxAverages,
    SpectrumSettings{}.averaging == SpectrumAveraging::Off ? 1.0 : SpectrumSettings{}.averages};

class RemoteHost;

void SpectrumPeakFrequencyQuery(ScpiCall& call);
void SpectrumThdQuery(ScpiCall& call);
void SpectrumThdnQuery(ScpiCall& call);
void SpectrumSnrQuery(ScpiCall& call);
void SpectrumSinadQuery(ScpiCall& call);
void SpectrumLevelQuery(ScpiCall& call);
void SpectrumFloorQuery(ScpiCall& call);
void SpectrumOverloadQuery(ScpiCall& call);
void SpectrumFreezeQuery(ScpiCall& call);
void SpectrumUnitQuery(ScpiCall& call);
void SpectrumLowestQuery(ScpiCall& call);
void SpectrumSize(ScpiCall& call);
void SpectrumSizeQuery(ScpiCall& call);
void SpectrumWindowCommand(ScpiCall& call);
void SpectrumWindowQuery(ScpiCall& call);
void SpectrumAverage(ScpiCall& call);
void SpectrumAverageQuery(ScpiCall& call);
void SpectrumAverageType(ScpiCall& call);
void SpectrumAverageTypeQuery(ScpiCall& call);
void SpectrumDataQuery(ScpiCall& call);

// *RST: the analysis settings (size, window, averaging) to their defaults and Freeze off; the
// view (axes, channels, waterfall) stays as the user left it.
void ResetSpectrumSettings(RemoteHost& host);
