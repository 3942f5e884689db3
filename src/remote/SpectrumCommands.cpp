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

constexpr std::string_view kAverageTypeNames[] = {"LINear", "EXPonential"};
constexpr SpectrumAveraging kAverageTypes[] = {SpectrumAveraging::Linear,
                                               SpectrumAveraging::Exponential};

SpectrumControl* Control(ScpiCall& call) {
    SpectrumControl* spectrum = call.host.SpectrumAnalysis();
    if (!spectrum) call.Error(kHardwareError, "the spectrum analyzer is not available");
    return spectrum;
}

// The analyser of the channel a query names, brought up to date; null after queueing the error.
const SpectrumAnalyzer* ChannelAnalyzer(ScpiCall& call, int& channel) {
    const std::optional<int> c = call.Channel(0, kChannels);
    if (!c) return nullptr;
    SpectrumControl* spectrum = Control(call);
    if (!spectrum) return nullptr;
    channel = *c - 1;
    return &spectrum->Current();
}

std::string UpperCase(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// One read-out of a channel's spectrum; 9.91E37 while there is no fundamental to measure.
void Readout(ScpiCall& call, double (*figure)(const SpectrumReadouts&)) {
    int channel = 0;
    const SpectrumAnalyzer* analyzer = ChannelAnalyzer(call, channel);
    if (!analyzer) return;
    // Nothing analyzed since the last restart: the read-outs standing are from older input.
    const SpectrumReadouts& r = analyzer->readouts(channel);
    call.ReplyMeasured(r.valid && analyzer->frames() > 0 ? std::optional<double>(figure(r))
                                                         : std::nullopt);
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

// The fundamental's level in the channel's unit (:SPECtrum:UNIT?).
void SpectrumLevelQuery(ScpiCall& call) {
    int channel = 0;
    const SpectrumAnalyzer* analyzer = ChannelAnalyzer(call, channel);
    if (!analyzer) return;
    const SpectrumReadouts& r = analyzer->readouts(channel);
    call.ReplyMeasured(r.valid && analyzer->frames() > 0
                           ? std::optional<double>(analyzer->levelDb(channel, r.fundamental))
                           : std::nullopt);
}

// The noise per bin in the analyser's unit, with a tone or without; 9.91E37 before any spectrum
// or when the band holds no power.
void SpectrumFloorQuery(ScpiCall& call) {
    int channel = 0;
    const SpectrumAnalyzer* analyzer = ChannelAnalyzer(call, channel);
    if (!analyzer) return;
    const double floor = analyzer->readouts(channel).noisePerBin;
    call.ReplyMeasured(analyzer->frames() > 0 && floor > 0
                           ? std::optional<double>(analyzer->levelDb(channel, floor))
                           : std::nullopt);
}

// 1 when a frame of the last update reached the rails; 9.91E37 before any spectrum.
void SpectrumOverloadQuery(ScpiCall& call) {
    int channel = 0;
    const SpectrumAnalyzer* analyzer = ChannelAnalyzer(call, channel);
    if (!analyzer) return;
    call.ReplyMeasured(analyzer->frames() > 0
                           ? std::optional<double>(analyzer->overload(channel) ? 1 : 0)
                           : std::nullopt);
}

// Frozen, the read-outs stand as they were when Freeze was pressed: a script can tell.
void SpectrumFreezeQuery(ScpiCall& call) {
    if (SpectrumControl* spectrum = Control(call))
        call.Reply(spectrum->analyzer().frozen() ? "1" : "0");
}

// The unit :SPECtrum:LEVel? and :SPECtrum:FLOor? answer a channel's levels in: DBFS, or DBV or
// DBU on a calibrated input (DBV when its read-outs show volts).
void SpectrumUnitQuery(ScpiCall& call) {
    const std::optional<int> channel = call.Channel(0, kChannels);
    if (!channel) return;
    if (SpectrumControl* spectrum = Control(call))
        call.Reply(UpperCase(spectrum->analyzer().traceUnit(*channel - 1)));
}

// The lowest fundamental the size and window give figures for, in Hz.
void SpectrumLowestQuery(ScpiCall& call) {
    if (SpectrumControl* spectrum = Control(call))
        call.ReplyNumber(LowestToneHz(spectrum->analyzer().settings()));
}

void ResetSpectrumSettings(RemoteHost& host) {
    SpectrumControl* spectrum = host.SpectrumAnalysis();
    if (!spectrum) return;
    SpectrumPreferences p = spectrum->analyzer().preferences();
    p.analysis = SpectrumPreferences{}.analysis;
    spectrum->analyzer().setFrozen(false);
    spectrum->SetPreferences(p);
}

void SpectrumSize(ScpiCall& call) {
    const std::optional<int> n = call.WholeNumber(0);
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

// An average over N frames of the type :SPECtrum:AVERage:TYPE chose (linear, a measurement of
// definite length, unless exponential was chosen); 1 is no averaging.
void SpectrumAverage(ScpiCall& call) {
    const std::optional<int> n = call.WholeNumber(0);
    if (!n) return;
    SpectrumControl* spectrum = Control(call);
    if (!spectrum) return;
    SpectrumPreferences p = spectrum->analyzer().preferences();
    if (*n == 1) {
        p.analysis.averaging = SpectrumAveraging::Off;
    } else {
        if (p.analysis.averaging == SpectrumAveraging::Off)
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

// The type switches an average on at the count kept (the window's, 8 at first); the count is set
// with :SPECtrum:AVERage.
void SpectrumAverageType(ScpiCall& call) {
    const std::optional<size_t> choice = call.Choice(0, kAverageTypeNames);
    if (!choice) return;
    SpectrumControl* spectrum = Control(call);
    if (!spectrum) return;
    SpectrumPreferences p = spectrum->analyzer().preferences();
    p.analysis.averaging = kAverageTypes[*choice];
    if (p.analysis.averages < 2) p.analysis.averages = SpectrumSettings{}.averages;
    spectrum->SetPreferences(p);
}

// With no averaging, the type an average set by count would take.
void SpectrumAverageTypeQuery(ScpiCall& call) {
    SpectrumControl* spectrum = Control(call);
    if (!spectrum) return;
    const bool exponential =
        spectrum->analyzer().settings().averaging == SpectrumAveraging::Exponential;
    call.Reply(exponential ? "EXP" : "LIN");
}

// "frequency,level" lines, a bin each, in dBFS (dBV with the level meter's reference); an empty
// block while nothing has been analyzed.
void SpectrumDataQuery(ScpiCall& call) {
    const std::optional<int> channel = call.Channel(0, kChannels);
    if (!channel) return;
    SpectrumControl* spectrum = Control(call);
    if (!spectrum) return;
    const SpectrumAnalyzer& analyzer = spectrum->Current();
    call.ReplyBlock(analyzer.frames() > 0 ? analyzer.csv(*channel - 1) : std::string());
}
