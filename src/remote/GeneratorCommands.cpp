/*
 * Runs the signal generator's SCPI commands. Each handler checks the channel suffix first, then
 * its parameter, then that a generator exists; at the first failure it returns, and the error has
 * already been raised on the call. A setter copies a channel's settings, changes one field and
 * hands the whole copy to SetChannel; if SetChannel refuses, its message becomes the error reply.
 * A query reads the generator's current settings. NamedOutput also serves the network analyzer's
 * output-device query.
 */
#include "remote/GeneratorCommands.h"

#include <cctype>
#include <string>

#include "generator/GeneratorControl.h"
#include "remote/RemoteHost.h"

namespace {

// A null result means the error has already been raised, so callers only need to return.
GeneratorControl* Generator(ScpiCall& call) {
    GeneratorControl* generator = call.host.Generator();
    if (!generator) call.Error(kHardwareError, "the signal generator is not available");
    return generator;
}

// The channel of SOURce<n>: 1 (left) or 2 (right); nullopt after -114.
std::optional<size_t> Channel(ScpiCall& call) {
    return call.SuffixChannel(2, "SOURce1 is the left channel, SOURce2 the right");
}

// Sets one number of a channel; the generator refuses what is out of range (or would pass full
// scale with the rest), which is -222 with nothing changed.
template <double ChannelSettings::*field>
void SetNumber(ScpiCall& call) {
    const std::optional<size_t> c = Channel(call);
    if (!c) return;
    const std::optional<double> v = call.Number(0);
    if (!v) return;
    GeneratorControl* g = Generator(call);
    if (!g) return;
    // The change is made on a copy, so a refused value never reaches the generator. SetChannel
    // alone decides whether the copy replaces the channel.
    ChannelSettings s = g->channel(*c);
    s.*field = *v;
    if (std::optional<std::string> wrong = g->SetChannel(*c, s))
        call.Error(kDataOutOfRange, *wrong);
}

// Reads the same field that SetNumber writes, through the same member pointer. Each setter and its
// query therefore name one and the same value.
template <double ChannelSettings::*field>
void QueryNumber(ScpiCall& call) {
    const std::optional<size_t> c = Channel(call);
    if (!c) return;
    if (GeneratorControl* g = Generator(call)) call.ReplyNumber(g->channel(*c).*field);
}

}  // namespace

// The list is called only when no device has been chosen. With device "" and a list of "A", "B",
// the answer is "A"; with an empty list, it is "".
std::string NamedOutput(const std::string& device,
                        const std::function<std::vector<std::string>()>& list) {
    if (!device.empty()) return device;
    const std::vector<std::string> names = list();
    return names.empty() ? std::string() : names.front();
}

void SourceFunction(ScpiCall& call) {
    const std::optional<size_t> c = Channel(call);
    if (!c) return;
    // The names are gathered in kWaveforms order, so the index that Choice returns picks the
    // matching entry below.
    std::string_view names[std::size(kWaveforms)];
    for (size_t i = 0; i < std::size(kWaveforms); ++i) names[i] = kWaveforms[i].name;
    const std::optional<size_t> chosen = call.Choice(0, names);
    if (!chosen) return;
    GeneratorControl* g = Generator(call);
    if (!g) return;
    ChannelSettings s = g->channel(*c);
    s.waveform = kWaveforms[*chosen].waveform;
    // Noise has more peak than a periodic waveform of its level: it may not fit.
    if (std::optional<std::string> wrong = g->SetChannel(*c, s))
        call.Error(kDataOutOfRange, *wrong);
}

void SourceFunctionQuery(ScpiCall& call) {
    const std::optional<size_t> c = Channel(call);
    if (!c) return;
    GeneratorControl* g = Generator(call);
    if (!g) return;
    // The short form, as SCPI answers a choice.
    call.Reply(ShortForm(WaveformName(g->channel(*c).waveform)));
}

void SourceFrequency(ScpiCall& call) {
    SetNumber<&ChannelSettings::frequency>(call);
}
void SourceFrequencyQuery(ScpiCall& call) {
    QueryNumber<&ChannelSettings::frequency>(call);
}
void SourceLevel(ScpiCall& call) {
    SetNumber<&ChannelSettings::level>(call);
}
void SourceLevelQuery(ScpiCall& call) {
    QueryNumber<&ChannelSettings::level>(call);
}
void SourceOffset(ScpiCall& call) {
    SetNumber<&ChannelSettings::offset>(call);
}
void SourceOffsetQuery(ScpiCall& call) {
    QueryNumber<&ChannelSettings::offset>(call);
}
void SourcePhase(ScpiCall& call) {
    SetNumber<&ChannelSettings::phase>(call);
}
void SourcePhaseQuery(ScpiCall& call) {
    QueryNumber<&ChannelSettings::phase>(call);
}
void SourceDutyCycle(ScpiCall& call) {
    SetNumber<&ChannelSettings::duty>(call);
}
void SourceDutyCycleQuery(ScpiCall& call) {
    QueryNumber<&ChannelSettings::duty>(call);
}
void SourceSweepStart(ScpiCall& call) {
    SetNumber<&ChannelSettings::sweepStart>(call);
}
void SourceSweepStartQuery(ScpiCall& call) {
    QueryNumber<&ChannelSettings::sweepStart>(call);
}
void SourceSweepStop(ScpiCall& call) {
    SetNumber<&ChannelSettings::sweepStop>(call);
}
void SourceSweepStopQuery(ScpiCall& call) {
    QueryNumber<&ChannelSettings::sweepStop>(call);
}
void SourceSweepTime(ScpiCall& call) {
    SetNumber<&ChannelSettings::sweepTime>(call);
}
void SourceSweepTimeQuery(ScpiCall& call) {
    QueryNumber<&ChannelSettings::sweepTime>(call);
}

void OutputCatalogQuery(ScpiCall& call) {
    GeneratorControl* g = Generator(call);
    if (!g) return;
    call.ReplyStrings(g->ListOutputs());
}

void OutputDevice(ScpiCall& call) {
    const std::optional<std::string> name = call.String(0);
    if (!name) return;
    GeneratorControl* g = Generator(call);
    if (!g) return;
    // The name must equal a listed name exactly. Any other name, including the empty string unless
    // it is listed, gets -224 and the device is not touched.
    for (const std::string& listed : g->ListOutputs())
        if (listed == *name) {
            // If the generator cannot use a listed device, that is a hardware error carrying the
            // generator's own message.
            if (std::optional<std::string> wrong = g->SetDevice(*name))
                call.Error(kHardwareError, *wrong);
            return;
        }
    call.Error(kIllegalParameterValue, "no output of that name");
}

void OutputDeviceQuery(ScpiCall& call) {
    GeneratorControl* g = Generator(call);
    if (!g) return;
    // The lambda keeps the outputs from being listed when a device has already been chosen.
    call.ReplyString(NamedOutput(g->device(), [g] { return g->ListOutputs(); }));
}

void OutputState(ScpiCall& call) {
    const std::optional<bool> on = call.Boolean(0);
    if (!on) return;
    GeneratorControl* g = Generator(call);
    if (!g) return;
    if (std::optional<std::string> wrong = g->SetOutput(*on)) call.Error(kHardwareError, *wrong);
}

void OutputStateQuery(ScpiCall& call) {
    if (GeneratorControl* g = Generator(call)) call.Reply(g->Playing() ? "1" : "0");
}
