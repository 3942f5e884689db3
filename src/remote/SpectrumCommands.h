#pragma once
// The spectrum analyzer's rows of the SCPI tree (:SPECtrum:...), reaching the analyzer through
// RemoteHost::SpectrumAnalysis(). The read-outs are those of the input's last moments, with the
// analyzer's window open or not.

#include "remote/ScpiCall.h"

void SpectrumPeakFrequencyQuery(ScpiCall& call);
void SpectrumThdQuery(ScpiCall& call);
void SpectrumThdnQuery(ScpiCall& call);
void SpectrumSnrQuery(ScpiCall& call);
void SpectrumSinadQuery(ScpiCall& call);
void SpectrumSize(ScpiCall& call);
void SpectrumSizeQuery(ScpiCall& call);
void SpectrumWindowCommand(ScpiCall& call);
void SpectrumWindowQuery(ScpiCall& call);
void SpectrumAverage(ScpiCall& call);
void SpectrumAverageQuery(ScpiCall& call);
void SpectrumDataQuery(ScpiCall& call);
