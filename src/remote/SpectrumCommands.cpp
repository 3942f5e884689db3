#include "remote/SpectrumCommands.h"

#include <cmath>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/SpectrumAnalyzer.h"
#include "remote/RemoteHost.h"

namespace {

constexpr int kChannels = 2;

// The windows' remote names, in the order of SpectrumWindowTable().
std::vector<std::string_view> WindowMnemonics() {
    std::vector<std::string_view> names;
    for (const SpectrumWindowNames& n : SpectrumWindowTable()) names.push_back(n.mnemonic);
    return names;
}

SpectrumControl* Control(ScpiCall& call) {
    SpectrumControl* spectrum = call.host.SpectrumAnalysis();
    if (!spectrum) call.Error(kHardwareError, "the spectrum analyzer is not available");
    return spectrum;
}

// A whole number from `least` to `most`; nullopt after queueing the error (-222 out of range).
std::optional<int> Whole(ScpiCall& call, double least, double most) {
    const std::optional<double> v = call.Number(0);
    if (!v) return std::nullopt;
    if (!(*v >= least && *v <= most) || *v != std::floor(*v)) {
        call.Error(kDataOutOfRange);
        return std::nullopt;
    }
    return static_cast<int>(*v);
}

// One read-out of a channel's spectrum; 9.91E37 while there is no fundamental to measure.
void Readout(ScpiCall& call, double (*figure)(const SpectrumReadouts&)) {
    const std::optional<int> channel = call.Channel(0, kChannels);
    if (!channel) return;
    SpectrumControl* spectrum = Control(call);
    if (!spectrum) return;
    const SpectrumReadouts& r = spectrum->Current().readouts(*channel - 1);
    call.ReplyMeasured(r.valid ? std::optional<double>(figure(r)) : std::nullopt);
}

}  // namespace

void SpectrumPeakFrequencyQuery(ScpiCall& call) {
    Readout(call, [](const SpectrumReadouts& r) { return r.peakHz; });
}

void SpectrumThdQuery(ScpiCall& call) {
    Readout(call, [](const SpectrumReadouts& r) { return 100 * r.thd; });
}

void SpectrumThdnQuery(ScpiCall& call) {
    Readout(call, [](const SpectrumReadouts& r) { return 20 * std::log10(r.thdn); });
}

void SpectrumSnrQuery(ScpiCall& call) {
    Readout(call, [](const SpectrumReadouts& r) { return r.snrDb; });
}

void SpectrumSinadQuery(ScpiCall& call) {
    Readout(call, [](const SpectrumReadouts& r) { return r.sinadDb; });
}

void SpectrumSize(ScpiCall& call) {
    const std::optional<int> n =
        Whole(call, SpectrumSettings::kMinSize, SpectrumSettings::kMaxSize);
    if (!n) return;
    if (!ValidSpectrumSize(static_cast<size_t>(*n))) {
        call.Error(kDataOutOfRange, "the size is a power of two from 1024 to 65536");
        return;
    }
    SpectrumControl* spectrum = Control(call);
    if (!spectrum) return;
    SpectrumPreferences p = spectrum->analyzer().preferences();
    p.analysis.size = static_cast<size_t>(*n);
    spectrum->SetPreferences(p);
}

void SpectrumSizeQuery(ScpiCall& call) {
    if (SpectrumControl* spectrum = Control(call))
        call.Reply(std::to_string(spectrum->analyzer().settings().size));
}

void SpectrumWindowCommand(ScpiCall& call) {
    const std::optional<size_t> choice = call.Choice(0, WindowMnemonics());
    if (!choice) return;
    SpectrumControl* spectrum = Control(call);
    if (!spectrum) return;
    SpectrumPreferences p = spectrum->analyzer().preferences();
    p.analysis.window = SpectrumWindowTable()[*choice].window;
    spectrum->SetPreferences(p);
}

void SpectrumWindowQuery(ScpiCall& call) {
    SpectrumControl* spectrum = Control(call);
    if (!spectrum) return;
    for (const SpectrumWindowNames& n : SpectrumWindowTable())
        // The short form, as SCPI answers a choice.
        if (n.window == spectrum->analyzer().settings().window) call.Reply(ShortForm(n.mnemonic));
}

// A linear average over N frames, a measurement of definite length; 1 is no averaging.
void SpectrumAverage(ScpiCall& call) {
    const std::optional<int> n = Whole(call, 1, SpectrumPreferences::kMaxAverages);
    if (!n) return;
    SpectrumControl* spectrum = Control(call);
    if (!spectrum) return;
    SpectrumPreferences p = spectrum->analyzer().preferences();
    if (*n == 1) {
        p.analysis.averaging = SpectrumAveraging::Off;
    } else {
        p.analysis.averaging = SpectrumAveraging::Linear;
        p.analysis.averages = *n;
    }
    spectrum->SetPreferences(p);
}

void SpectrumAverageQuery(ScpiCall& call) {
    SpectrumControl* spectrum = Control(call);
    if (!spectrum) return;
    const SpectrumSettings& s = spectrum->analyzer().settings();
    call.Reply(std::to_string(s.averaging == SpectrumAveraging::Off ? 1 : s.averages));
}

// "frequency,level" lines, a bin each, in dBFS (dBV with the level meter's reference); an empty
// block while nothing has been analysed.
void SpectrumDataQuery(ScpiCall& call) {
    const std::optional<int> channel = call.Channel(0, kChannels);
    if (!channel) return;
    SpectrumControl* spectrum = Control(call);
    if (!spectrum) return;
    const SpectrumAnalyzer& analyzer = spectrum->Current();
    call.ReplyBlock(analyzer.frames() > 0 ? analyzer.csv(*channel - 1) : std::string());
}
