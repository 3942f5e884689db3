/*
 * Turns a SpectrumAnalyzer's read-outs into the panel's text lines, and its per-channel CSV lines
 * into one export. When both channels are shown, the export joins them line by line.
 */
#include "analysis/SpectrumTexts.h"

#include <cmath>

#include "core/Names.h"
#include "core/NumberStyle.h"

namespace {

// A level read-out in the channel's unit: dB, or on a V input the RMS volts of that level.
std::string LevelReadout(const SpectrumAnalyzer& analyzer, int channel, double power) {
    const double db = analyzer.levelDb(channel, power);
    const std::string unit = analyzer.levelUnit(channel);
    // On a V channel, dB becomes volts as 10^(dB/20), so -20 gives 0.1.
    return unit == "V" ? VoltsText(std::pow(10.0, db / 20)) : LevelText(db, unit);
}

}  // namespace

std::string SpectrumReadoutText(const SpectrumAnalyzer& analyzer, int channel) {
    const SpectrumReadouts& r = analyzer.readouts(channel);
    const double binHz =
        analyzer.settings().sampleRate / static_cast<double>(analyzer.settings().size);
    const bool v = r.valid;
    // Invalid read-outs show kNoFigureText in place of every figure.
    const auto shown = [v](std::string figure) { return v ? figure : kNoFigureText; };
    std::string text;
    text += "Peak   " + shown(FrequencyText(r.peakHz)) + "\n";
    text += "Level  " + shown(LevelReadout(analyzer, channel, r.fundamental)) + "\n";
    text += "THD    " + shown(DistortionText(r.thd)) + "\n";
    text += "THD+N  " + shown(DistortionText(r.thdn)) + "\n";
    text += "SINAD  " + shown(LevelText(r.sinadDb, "dB")) + "\n";
    text += "SNR    " + shown(LevelText(r.snrDb, "dB")) + "\n";
    // A floor of zero or less has no finite level, so it shows no figure even when the read-outs
    // are valid.
    text += "Floor  " +
            (r.noisePerBin > 0 ? shown(LevelReadout(analyzer, channel, r.noisePerBin))
                               : kNoFigureText) +
            "\n";
    // The bin width is shown even when the read-outs are invalid.
    text += "       per " + FrequencyText(binHz) + " bin";
    return text;
}

std::string SpectrumExportCsv(const SpectrumAnalyzer& analyzer) {
    const SpectrumChannels shown = analyzer.preferences().channels;
    const std::string leftUnit = LowerCase(analyzer.traceUnit(0));
    const std::string rightUnit = LowerCase(analyzer.traceUnit(1));
    // With one channel shown, the export is a header plus that channel's CSV, unchanged.
    if (shown != SpectrumChannels::Both) {
        const int c = shown == SpectrumChannels::Left ? 0 : 1;
        return std::string("frequency_hz,") + (c == 0 ? "left_" + leftUnit : "right_" + rightUnit) +
               "\n" + analyzer.csv(c);
    }
    // Each channel in its own unit (the calibrations may differ): the right channel's levels are
    // appended to the left channel's lines.
    std::string text = "frequency_hz,left_" + leftUnit + ",right_" + rightUnit + "\n";
    const std::string left = analyzer.csv(0);
    const std::string right = analyzer.csv(1);
    size_t a = 0, b = 0;
    // Each output line is the left line without its newline, followed by the right line from its
    // first comma through its newline: "100,-3" and "100,-5\n" give "100,-3,-5\n". The loop stops
    // at the end of the shorter text.
    while (a < left.size() && b < right.size()) {
        const size_t endA = left.find('\n', a);
        const size_t endB = right.find('\n', b);
        const size_t comma = right.find(',', b);
        text.append(left, a, endA - a);
        text.append(right, comma, endB - comma + 1);
        a = endA + 1;
        b = endB + 1;
    }
    return text;
}
