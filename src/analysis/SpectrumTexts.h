#pragma once
// The spectrum analyzer's texts as its window shows and exports them: the read-out panel of a
// channel and the CSV file of the shown channels. Kept beside the analyzer so they are tested
// without a window.

#include <string>

#include "analysis/SpectrumAnalyzer.h"

// The read-outs of `channel` (0 left, 1 right) as lines of "name  figure unit" in the windows'
// number style: peak, level, THD and THD+N ("x % (y dB)"), SINAD, SNR and the noise floor per
// bin, "----" for a figure that cannot be made.
// Levels are in the channel's levelUnit(): dBFS, or on a calibrated input dBV, dBu or volts (the
// V RMS of the tone, or of the noise in a bin).
std::string SpectrumReadoutText(const SpectrumAnalyzer& analyzer, int channel);

// The export of the shown channels: a header line ("frequency_hz,left_dbfs,right_dbfs"), then a
// line per bin; with both channels shown each level is in its own channel's unit offset.
std::string SpectrumExportCsv(const SpectrumAnalyzer& analyzer);
