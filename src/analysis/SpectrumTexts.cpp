#include "analysis/SpectrumTexts.h"

#include <cmath>

#include "core/Names.h"
#include "core/NumberStyle.h"

namespace {

const char* Unit(const SpectrumAnalyzer& analyzer) {
    return analyzer.volts() ? "dBV" : "dBFS";
}

}  // namespace

std::string SpectrumReadoutText(const SpectrumAnalyzer& analyzer, int channel) {
    const SpectrumReadouts& r = analyzer.readouts(channel);
    const std::string unit = Unit(analyzer);
    const double binHz =
        analyzer.settings().sampleRate / static_cast<double>(analyzer.settings().size);
    const bool v = r.valid;
    const auto shown = [v](std::string figure) { return v ? figure : kNoFigureText; };
    std::string text;
    text += "Peak   " + shown(FrequencyText(r.peakHz)) + "\n";
    text += "Level  " + shown(LevelText(analyzer.levelDb(channel, r.fundamental), unit)) + "\n";
    text += "THD    " + shown(DistortionText(r.thd)) + "\n";
    text += "THD+N  " + shown(DistortionText(r.thdn)) + "\n";
    text += "SINAD  " + shown(LevelText(r.sinadDb, "dB")) + "\n";
    text += "SNR    " + shown(LevelText(r.snrDb, "dB")) + "\n";
    text += "Floor  " +
            (r.noisePerBin > 0 ? shown(LevelText(analyzer.levelDb(channel, r.noisePerBin), unit))
                               : kNoFigureText) +
            "\n";
    text += "       per " + FrequencyText(binHz) + " bin";
    return text;
}

std::string SpectrumExportCsv(const SpectrumAnalyzer& analyzer) {
    const SpectrumChannels shown = analyzer.preferences().channels;
    const std::string unit = LowerCase(Unit(analyzer));
    if (shown != SpectrumChannels::Both) {
        const int c = shown == SpectrumChannels::Left ? 0 : 1;
        return std::string("frequency_hz,") + (c == 0 ? "left_" : "right_") + unit + "\n" +
               analyzer.csv(c);
    }
    // Each channel in its own unit offset (the references may differ): the right channel's
    // levels are appended to the left channel's lines.
    std::string text = "frequency_hz,left_" + unit + ",right_" + unit + "\n";
    const std::string left = analyzer.csv(0);
    const std::string right = analyzer.csv(1);
    size_t a = 0, b = 0;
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
