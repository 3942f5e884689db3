/*
 * Defines the handlers of the SCPI tree and the constant table that maps each header pattern to
 * its handler, with two counts and, for numeric settings, a ScpiNumeric row. ScpiCommandTable
 * hands that table to callers, and HeadersQuery lists the same table back to clients. Each handler
 * reads its parameters through ScpiCall, acts on RemoteHost or on the client's ScpiSession, then
 * answers through the call's Reply methods or queues an error. The waveform handlers keep their
 * channel and format in the caller's ScpiClientSettings, so one client's choices do not reach
 * another. The spectrum, network analyzer, generator and calibration handlers in the table come
 * from their own headers.
 */
#include "remote/ScpiCommands.h"

#include <string>

#include "analysis/Measurements.h"
#include "remote/BodeCommands.h"
#include "remote/GeneratorCommands.h"
#include "remote/RemoteHost.h"
#include "remote/ScpiSession.h"
#include "remote/SpectrumCommands.h"
#include "remote/VoltsCommands.h"

namespace {

// Two channels. Sample i of channel c (counted from 0) sits at samples[2 * i + c].
constexpr int kChannels = 2;

// --- Common commands and the system subtree ----------------------------------------------

void Idn(ScpiCall& call) {
    // The first three fields are fixed; only the last comes from the host.
    call.Reply("QM7104,QM-7104,0," + call.host.Version());
}

void Rst(ScpiCall& call) {
    // The host's in-memory reset runs first; the spectrum settings are then reset through their
    // own function.
    call.host.Reset();
    ResetSpectrumSettings(call.host);
}

void Cls(ScpiCall& call) {
    call.session.ClearStatus();
}

void OpcQuery(ScpiCall& call) {
    // The "1" is handed to the session as the answer to give once no operation is pending. *WAI
    // hands none, so it only waits.
    call.session.WaitForOperations("1");
}

void Wai(ScpiCall& call) {
    call.session.WaitForOperations(std::nullopt);
}

void Opc(ScpiCall& call) {
    call.session.ArmOperationComplete();
}

void EsrQuery(ScpiCall& call) {
    call.Reply(std::to_string(call.session.TakeEventStatus()));
}

// *ESE and *SRE: an 8-bit mask.
constexpr ScpiNumeric kRegisterMask{ScpiQuantity::None, 0, 255, 0};

void Ese(ScpiCall& call) {
    // Uses kRegisterMask, so "*ESE 32" sets 32, "*ESE MAX" sets 255, and "256" or "1.5" are
    // refused with -222 and leave the mask unchanged.
    if (const std::optional<int> mask = call.WholeNumber(0)) call.session.SetEventEnable(*mask);
}

void EseQuery(ScpiCall& call) {
    call.Reply(std::to_string(call.session.EventEnable()));
}

void Sre(ScpiCall& call) {
    if (const std::optional<int> mask = call.WholeNumber(0)) call.session.SetServiceEnable(*mask);
}

void SreQuery(ScpiCall& call) {
    call.Reply(std::to_string(call.session.ServiceEnable()));
}

void StbQuery(ScpiCall& call) {
    call.Reply(std::to_string(call.session.StatusByte()));
}

// 0 when the built-in devices pass their self-test; 1 and a -330 saying what failed else.
void TstQuery(ScpiCall& call) {
    const std::optional<std::string> failed = call.host.SelfTest();
    // The failure is queued as -330, and the reply "1" is still given.
    if (failed) call.Error(kSelfTestFailed, *failed);
    call.Reply(failed ? "1" : "0");
}

void ErrorQuery(ScpiCall& call) {
    // NextError already gives the whole response unit, so it is replied as it stands.
    call.Reply(call.session.NextError());
}

void ErrorCountQuery(ScpiCall& call) {
    call.Reply(std::to_string(call.session.ErrorCount()));
}

void VersionQuery(ScpiCall& call) {
    call.Reply("1999.0");
}

void HeadersQuery(ScpiCall& call) {
    std::string list;
    // One pattern per line, as written in the table (with "#" and brackets), sent as a
    // definite-length block so that the newlines do not end the response.
    for (const ScpiCommand& row : ScpiCommandTable()) {
        list += row.pattern;
        list += '\n';
    }
    call.ReplyBlock(list);
}

// --- Acquisition ---------------------------------------------------------------------------

void Run(ScpiCall& call) {
    call.host.Run();
}

void Stop(ScpiCall& call) {
    call.host.Stop();
}

void Single(ScpiCall& call) {
    call.host.Single();
}

void AcquireStateQuery(ScpiCall& call) {
    call.Reply(call.host.Running() ? "RUN" : "STOP");
}

// --- Inputs --------------------------------------------------------------------------------

void InputCatalogQuery(ScpiCall& call) {
    // An empty input list answers one empty string.
    call.ReplyStrings(call.host.InputNames());
}

void InputDevice(ScpiCall& call) {
    const std::optional<std::string> name = call.String(0);
    if (!name) return;
    const std::vector<std::string> names = call.host.InputNames();
    // An exact, case-sensitive comparison; the first equal name wins, and its position is the
    // number given to SelectInput.
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == *name) {
            call.host.SelectInput(static_cast<int>(i));
            return;
        }
    call.Error(kIllegalParameterValue, "no input of that name");
}

void InputDeviceQuery(ScpiCall& call) {
    const std::vector<std::string> names = call.host.InputNames();
    const int current = call.host.CurrentInput();
    // An input number outside the list, such as -1, answers an empty quoted string.
    call.ReplyString(current >= 0 && static_cast<size_t>(current) < names.size()
                         ? names[static_cast<size_t>(current)]
                         : std::string());
}

// --- Measurements --------------------------------------------------------------------------

template <MeasureItem item>
void MeasureQuery(ScpiCall& call) {
    // The channel parameter is optional, and CHANnel1 is the default.
    const std::optional<int> channel = call.Channel(0, kChannels);
    if (!channel) return;
    // While the last buffer predates a change made by an earlier command, the answer is 9.91E37
    // instead of a figure of older input.
    if (!call.host.SweepCurrent()) {
        call.ReplyMeasured(std::nullopt);
        return;
    }
    // Channel counts from 1 while the sweep's channels count from 0. An absent result still
    // answers 9.91E37.
    call.ReplyMeasured(Measure(item, LastSweepChannel(call.host.State(), *channel - 1)));
}


// --- Waveform ------------------------------------------------------------------------------

void WaveformSource(ScpiCall& call) {
    if (const std::optional<int> channel = call.Channel(0, kChannels))
        call.client.waveformChannel = *channel;
}

void WaveformSourceQuery(ScpiCall& call) {
    // Always the short form "CHAN" with the number.
    call.Reply("CHAN" + std::to_string(call.client.waveformChannel));
}

void WaveformFormat(ScpiCall& call) {
    static constexpr std::string_view kFormats[] = {"WORD", "ASCii"};
    if (const std::optional<size_t> format = call.Choice(0, kFormats))
        call.client.waveformAscii = *format == 1;
}

void WaveformFormatQuery(ScpiCall& call) {
    call.Reply(call.client.waveformAscii ? "ASC" : "WORD");
}

void WaveformDataQuery(ScpiCall& call) {
    const ScopeState& s = call.host.State();
    const int32_t frames = CapturedFrames(s);
    // Counted from 0. With 3 frames and channel 2, the samples read are at 1, 3 and 5.
    const size_t channel = static_cast<size_t>(call.client.waveformChannel - 1);
    std::string data;
    if (call.client.waveformAscii) {
        // Only a size guess for the text; the string grows past it if needed.
        data.reserve(static_cast<size_t>(frames) * 7);
        for (int32_t i = 0; i < frames; ++i) {
            if (i > 0) data += ',';
            data += std::to_string(s.samples[2 * static_cast<size_t>(i) + channel]);
        }
        call.Reply(data);
        return;
    }
    data.reserve(static_cast<size_t>(frames) * 2);
    for (int32_t i = 0; i < frames; ++i) {
        // Two bytes per sample, low byte first: 0x1234 is sent as 0x34, then 0x12.
        const auto v = static_cast<uint16_t>(s.samples[2 * static_cast<size_t>(i) + channel]);
        data += static_cast<char>(v & 0xFF);
        data += static_cast<char>(v >> 8);
    }
    // The block carries 2 × frames bytes.
    call.ReplyBlock(data);
}

void WaveformPointsQuery(ScpiCall& call) {
    call.Reply(std::to_string(CapturedFrames(call.host.State())));
}

void WaveformXIncrementQuery(ScpiCall& call) {
    // Seconds between two samples, the reciprocal of the frame rate.
    call.ReplyNumber(1.0 / kFramesPerSecond);
}

// --- Display -------------------------------------------------------------------------------

void DisplayDataQuery(ScpiCall& call) {
    static constexpr std::string_view kFormats[] = {"PNG"};
    // The test is whether Choice gave a value, not its size, so index 0 (PNG) passes; with no
    // parameter it defaults to 0.
    if (!call.Choice(0, kFormats, 0)) return;
    if (std::optional<std::string> png = call.host.ScreenPng())
        call.ReplyBlock(*png);
    else
        call.Error(kHardwareError, "the screen's picture could not be made");
}

void SetWindow(ScpiCall& call, bool open) {
    // Reads params[0] without a check, so it depends on the caller passing one parameter.
    const ScpiParam& p = call.params[0];
    // Only a block is refused; a quoted string is matched just like character data.
    if (p.kind == ScpiParam::Kind::Block) {
        call.Error(kDataTypeError);
        return;
    }
    for (const std::string& pattern : call.host.WindowNames())
        if (MnemonicMatches(pattern, p.text)) {
            // The host is given the matching window pattern, not the client's text, and a window
            // that fails to open or close gives -240 naming it.
            if (!call.host.SetWindowOpen(pattern, open))
                call.Error(kHardwareError,
                           "the window " + pattern + " did not " + (open ? "open" : "close"));
            return;
        }
    // Text matching no window name gives -224.
    call.Error(kIllegalParameterValue, "no window of that name");
}

void WindowOpen(ScpiCall& call) {
    SetWindow(call, true);
}

void WindowClose(ScpiCall& call) {
    SetWindow(call, false);
}

// The tree. Rows for a new instrument go at the end, one per header (see ScpiCommands.h).
constexpr ScpiCommand kScpiCommands[] = {
    {"*IDN?", 0, 0, &Idn},
    {"*RST", 0, 0, &Rst},
    {"*CLS", 0, 0, &Cls},
    {"*OPC?", 0, 0, &OpcQuery},
    {"*WAI", 0, 0, &Wai},
    {"*ESR?", 0, 0, &EsrQuery},
    {"*ESE", 1, 1, &Ese, &kRegisterMask},
    {"*ESE?", 0, 1, &EseQuery, &kRegisterMask},
    {"*SRE", 1, 1, &Sre, &kRegisterMask},
    {"*SRE?", 0, 1, &SreQuery, &kRegisterMask},
    {"*STB?", 0, 0, &StbQuery},
    {"*OPC", 0, 0, &Opc},
    {"*TST?", 0, 0, &TstQuery},
    {":SYSTem:ERRor[:NEXT]?", 0, 0, &ErrorQuery},
    {":SYSTem:ERRor:COUNt?", 0, 0, &ErrorCountQuery},
    {":SYSTem:VERSion?", 0, 0, &VersionQuery},
    {":SYSTem:HELP:HEADers?", 0, 0, &HeadersQuery},

    {":RUN", 0, 0, &Run},
    {":STOP", 0, 0, &Stop},
    {":SINGle", 0, 0, &Single},
    {":ACQuire:STATe?", 0, 0, &AcquireStateQuery},

    {":INPut:CATalog?", 0, 0, &InputCatalogQuery},
    {":INPut:DEVice", 1, 1, &InputDevice},
    {":INPut:DEVice?", 0, 0, &InputDeviceQuery},

    {":MEASure:FREQuency?", 0, 1, &MeasureQuery<MeasureItem::Frequency>},
    {":MEASure:PERiod?", 0, 1, &MeasureQuery<MeasureItem::Period>},
    {":MEASure:VPP?", 0, 1, &MeasureQuery<MeasureItem::PeakToPeak>},
    {":MEASure:VMAX?", 0, 1, &MeasureQuery<MeasureItem::Max>},
    {":MEASure:VMIN?", 0, 1, &MeasureQuery<MeasureItem::Min>},
    {":MEASure:VRMS?", 0, 1, &MeasureQuery<MeasureItem::Rms>},
    {":MEASure:VACRms?", 0, 1, &MeasureQuery<MeasureItem::AcRms>},
    {":MEASure:VAVerage?", 0, 1, &MeasureQuery<MeasureItem::Mean>},
    {":MEASure:DUTY?", 0, 1, &MeasureQuery<MeasureItem::Duty>},
    {":MEASure:RISE?", 0, 1, &MeasureQuery<MeasureItem::RiseTime>},
    {":MEASure:FALL?", 0, 1, &MeasureQuery<MeasureItem::FallTime>},
    {":MEASure:CREStfactor?", 0, 1, &MeasureQuery<MeasureItem::CrestFactor>},
    {":MEASure:OVERload?", 0, 1, &MeasureQuery<MeasureItem::Overload>},
    {":MEASure:UNIT?", 0, 1, &MeasureUnitQuery},

    {":WAVeform:SOURce", 1, 1, &WaveformSource},
    {":WAVeform:SOURce?", 0, 0, &WaveformSourceQuery},
    {":WAVeform:FORMat", 1, 1, &WaveformFormat},
    {":WAVeform:FORMat?", 0, 0, &WaveformFormatQuery},
    {":WAVeform:DATA?", 0, 0, &WaveformDataQuery},
    {":WAVeform:POINts?", 0, 0, &WaveformPointsQuery},
    {":WAVeform:XINCrement?", 0, 0, &WaveformXIncrementQuery},

    {":DISPlay:DATA?", 0, 1, &DisplayDataQuery},
    {":DISPlay:WINDow:OPEN", 1, 1, &WindowOpen},
    {":DISPlay:WINDow:CLOSe", 1, 1, &WindowClose},

    {":SPECtrum:PEAK:FREQuency?", 0, 1, &SpectrumPeakFrequencyQuery},
    {":SPECtrum:THD?", 0, 1, &SpectrumThdQuery},
    {":SPECtrum:THDN?", 0, 1, &SpectrumThdnQuery},
    {":SPECtrum:SNR?", 0, 1, &SpectrumSnrQuery},
    {":SPECtrum:SINAD?", 0, 1, &SpectrumSinadQuery},
    {":SPECtrum:LEVel?", 0, 1, &SpectrumLevelQuery},
    {":SPECtrum:FLOor?", 0, 1, &SpectrumFloorQuery},
    {":SPECtrum:OVERload?", 0, 1, &SpectrumOverloadQuery},
    {":SPECtrum:FREeze?", 0, 0, &SpectrumFreezeQuery},
    {":SPECtrum:UNIT?", 0, 1, &SpectrumUnitQuery},
    {":SPECtrum:LOWest?", 0, 0, &SpectrumLowestQuery},
    {":SPECtrum:SIZE", 1, 1, &SpectrumSize, &kSpectrumSizeParam},
    {":SPECtrum:SIZE?", 0, 1, &SpectrumSizeQuery, &kSpectrumSizeParam},
    {":SPECtrum:WINDow", 1, 1, &SpectrumWindowCommand},
    {":SPECtrum:WINDow?", 0, 0, &SpectrumWindowQuery},
    {":SPECtrum:AVERage", 1, 1, &SpectrumAverage, &kSpectrumAverageParam},
    {":SPECtrum:AVERage?", 0, 1, &SpectrumAverageQuery, &kSpectrumAverageParam},
    {":SPECtrum:AVERage:TYPE", 1, 1, &SpectrumAverageType},
    {":SPECtrum:AVERage:TYPE?", 0, 0, &SpectrumAverageTypeQuery},
    {":SPECtrum:DATA?", 0, 1, &SpectrumDataQuery},

    {":BODE:STARt", 1, 1, &BodeStart, &kBodeStartParam},
    {":BODE:STARt?", 0, 1, &BodeStartQuery, &kBodeStartParam},
    {":BODE:STOP", 1, 1, &BodeStop, &kBodeStopParam},
    {":BODE:STOP?", 0, 1, &BodeStopQuery, &kBodeStopParam},
    {":BODE:POINts", 1, 1, &BodePoints, &kBodePointsParam},
    {":BODE:POINts?", 0, 1, &BodePointsQuery, &kBodePointsParam},
    {":BODE:LEVel", 1, 1, &BodeLevel, &kBodeLevelParam},
    {":BODE:LEVel?", 0, 1, &BodeLevelQuery, &kBodeLevelParam},
    {":BODE:MODE", 1, 1, &BodeModeCommand},
    {":BODE:MODE?", 0, 0, &BodeModeQuery},
    {":BODE:RUN", 0, 0, &BodeRun},
    {":BODE:STATe?", 0, 0, &BodeStateQuery},
    {":BODE:ABORt", 0, 0, &BodeAbort},
    {":BODE:DATA?", 0, 0, &BodeDataQuery},
    {":BODE:CALibrate", 0, 0, &BodeCalibrate},
    {":BODE:CALibrate:USE", 1, 1, &BodeCalibrationUse},
    {":BODE:CALibrate:USE?", 0, 0, &BodeCalibrationUseQuery},
    {":BODE:DELay?", 0, 0, &BodeDelayQuery},
    {":BODE:DELay:SPRead?", 0, 0, &BodeDelaySpreadQuery},
    {":BODE:OUTPut:DEVice", 1, 1, &BodeOutputDevice},
    {":BODE:OUTPut:DEVice?", 0, 0, &BodeOutputDeviceQuery},
    {":BODE:INPut:DEVice", 1, 1, &BodeInputDevice},
    {":BODE:INPut:DEVice?", 0, 0, &BodeInputDeviceQuery},

    // The signal generator: SOURce1 is the left channel, SOURce2 the right.
    {":SOURce#:FUNCtion", 1, 1, &SourceFunction},
    {":SOURce#:FUNCtion?", 0, 0, &SourceFunctionQuery},
    {":SOURce#:FREQuency", 1, 1, &SourceFrequency, &kSourceFrequencyParam},
    {":SOURce#:FREQuency?", 0, 1, &SourceFrequencyQuery, &kSourceFrequencyParam},
    {":SOURce#:LEVel", 1, 1, &SourceLevel, &kSourceLevelParam},
    {":SOURce#:LEVel?", 0, 1, &SourceLevelQuery, &kSourceLevelParam},
    {":SOURce#:OFFSet", 1, 1, &SourceOffset, &kSourceOffsetParam},
    {":SOURce#:OFFSet?", 0, 1, &SourceOffsetQuery, &kSourceOffsetParam},
    {":SOURce#:PHASe", 1, 1, &SourcePhase, &kSourcePhaseParam},
    {":SOURce#:PHASe?", 0, 1, &SourcePhaseQuery, &kSourcePhaseParam},
    {":SOURce#:DCYCle", 1, 1, &SourceDutyCycle, &kSourceDutyParam},
    {":SOURce#:DCYCle?", 0, 1, &SourceDutyCycleQuery, &kSourceDutyParam},
    {":SOURce#:SWEep:STARt", 1, 1, &SourceSweepStart, &kSourceSweepStartParam},
    {":SOURce#:SWEep:STARt?", 0, 1, &SourceSweepStartQuery, &kSourceSweepStartParam},
    {":SOURce#:SWEep:STOP", 1, 1, &SourceSweepStop, &kSourceSweepStopParam},
    {":SOURce#:SWEep:STOP?", 0, 1, &SourceSweepStopQuery, &kSourceSweepStopParam},
    {":SOURce#:SWEep:TIME", 1, 1, &SourceSweepTime, &kSourceSweepTimeParam},
    {":SOURce#:SWEep:TIME?", 0, 1, &SourceSweepTimeQuery, &kSourceSweepTimeParam},
    {":OUTPut:CATalog?", 0, 0, &OutputCatalogQuery},
    {":OUTPut:DEVice", 1, 1, &OutputDevice},
    {":OUTPut:DEVice?", 0, 0, &OutputDeviceQuery},
    {":OUTPut[:STATe]", 1, 1, &OutputState},
    {":OUTPut[:STATe]?", 0, 0, &OutputStateQuery},

    // Volts per channel: an input's and a generator output's V RMS at 0 dBFS.
    {":INPut#:CALibration:VOLTs", 1, 1, &InputCalibrationVolts, &kCalibrationVoltsParam},
    {":INPut#:CALibration:VOLTs?", 0, 1, &InputCalibrationVoltsQuery, &kCalibrationVoltsParam},
    {":INPut#:CALibration:CLEar", 0, 0, &InputCalibrationClear},
    {":SOURce#:CALibration:VOLTs", 1, 1, &SourceCalibrationVolts, &kCalibrationVoltsParam},
    {":SOURce#:CALibration:VOLTs?", 0, 1, &SourceCalibrationVoltsQuery, &kCalibrationVoltsParam},
    {":SOURce#:CALibration:CLEar", 0, 0, &SourceCalibrationClear},
};

}  // namespace

std::span<const ScpiCommand> ScpiCommandTable() {
    // A span over the whole static array, valid for the life of the program; its order is the
    // order HeadersQuery lists.
    return kScpiCommands;
}
