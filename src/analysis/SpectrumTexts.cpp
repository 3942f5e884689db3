#include "analysis/SpectrumTexts.h"

#include <charconv>
#include <cmath>

#include "core/Names.h"

namespace {

const char* Unit(const SpectrumAnalyzer& analyzer) {
    return analyzer.volts() ? "dBV" : "dBFS";
}

}  // namespace

std::string SpectrumFigure(bool valid, double v, int decimals) {
    if (!valid || !std::isfinite(v)) return "----";
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    return std::string(buf, r.ptr);
}

std::string SpectrumReadoutText(const SpectrumAnalyzer& analyzer, int channel) {
    const SpectrumReadouts& r = analyzer.readouts(channel);
    const std::string unit = Unit(analyzer);
    const auto db = [](double ratio) { return 20 * std::log10(ratio); };
    const double binHz =
        analyzer.settings().sampleRate / static_cast<double>(analyzer.settings().size);
    const bool v = r.valid;
    std::string text;
    text += "Peak   " + SpectrumFigure(v, r.peakHz, 2) + " Hz\n";
    text += "Level  " + SpectrumFigure(v, analyzer.levelDb(channel, r.fundamental), 2) + " " +
            unit + "\n";
    text += "THD    " + SpectrumFigure(v, 100 * r.thd, 4) + " %\n";
    text += "       " + SpectrumFigure(v, db(r.thd), 2) + " dB\n";
    text += "THD+N  " + SpectrumFigure(v, db(r.thdn), 2) + " dB\n";
    text += "       " + SpectrumFigure(v, 100 * r.thdn, 4) + " %\n";
    text += "SINAD  " + SpectrumFigure(v, r.sinadDb, 2) + " dB\n";
    text += "SNR    " + SpectrumFigure(v, r.snrDb, 2) + " dB\n";
    text += "Floor  " +
            SpectrumFigure(v && r.noisePerBin > 0, analyzer.levelDb(channel, r.noisePerBin), 1) +
            " " + unit + "\n";
    text += "       per " + SpectrumFigure(true, binHz, 2) + " Hz bin";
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
