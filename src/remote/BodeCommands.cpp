#include "remote/BodeCommands.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "analysis/BodeAnalyzer.h"
#include "analysis/BodeFile.h"
#include "remote/GeneratorCommands.h"
#include "remote/RemoteHost.h"

namespace {

BodeControl* Analyzer(ScpiCall& call) {
    BodeControl* bode = call.host.Bode();
    if (!bode) call.Error(kHardwareError, "the network analyzer is not available");
    return bode;
}

// New settings for the next sweep; -221 while one runs, whose points are the settings' result.
void Apply(ScpiCall& call, BodeControl& bode, const BodeSettings& s) {
    if (!bode.analyzer().Apply(s)) {
        call.Error(kSettingsConflict, "the settings change between sweeps");
        return;
    }
    bode.SettingsChanged();
}

// Changes one setting when the result is a sweep that can run; -222 and nothing changed else.
void Set(ScpiCall& call, const std::function<bool(BodeSettings&, double)>& apply) {
    const std::optional<double> v = call.Number(0);
    if (!v) return;
    BodeControl* bode = Analyzer(call);
    if (!bode) return;
    BodeSettings s = bode->analyzer().settings;
    if (!apply(s, *v) || !CheckBodeSettings(s).empty()) {
        call.Error(kDataOutOfRange, CheckBodeSettings(s));
        return;
    }
    Apply(call, *bode, s);
}

// Chooses a device by its listed name (an input may be "": the scope's own); -224 for a name
// not listed, -221 while a sweep runs on the devices, -240 for one the analyzer cannot use.
void SetDevice(ScpiCall& call, std::vector<std::string> (BodeControl::*list)(),
               std::optional<std::string> (BodeControl::*choose)(const std::string&),
               bool emptyAllowed) {
    const std::optional<std::string> name = call.String(0);
    if (!name) return;
    BodeControl* b = Analyzer(call);
    if (!b) return;
    const std::vector<std::string> names = (b->*list)();
    if (!(emptyAllowed && name->empty()) &&
        std::find(names.begin(), names.end(), *name) == names.end()) {
        call.Error(kIllegalParameterValue, "no device of that name");
        return;
    }
    if (b->analyzer().Running()) {
        call.Error(kSettingsConflict, "the devices change between sweeps");
        return;
    }
    if (std::optional<std::string> wrong = (b->*choose)(*name)) call.Error(kHardwareError, *wrong);
}

bool Whole(double v) {
    return v == std::floor(v) && std::fabs(v) < 1e6;
}

}  // namespace

void BodeStart(ScpiCall& call) {
    Set(call, [](BodeSettings& s, double v) { return s.startHz = v, true; });
}
void BodeStartQuery(ScpiCall& call) {
    if (BodeControl* b = Analyzer(call)) call.ReplyNumber(b->analyzer().settings.startHz);
}
void BodeStop(ScpiCall& call) {
    Set(call, [](BodeSettings& s, double v) { return s.stopHz = v, true; });
}
void BodeStopQuery(ScpiCall& call) {
    if (BodeControl* b = Analyzer(call)) call.ReplyNumber(b->analyzer().settings.stopHz);
}
void BodePoints(ScpiCall& call) {
    Set(call, [](BodeSettings& s, double v) {
        if (!Whole(v)) return false;
        s.pointsPerDecade = static_cast<int>(v);
        return true;
    });
}
void BodePointsQuery(ScpiCall& call) {
    if (BodeControl* b = Analyzer(call))
        call.Reply(std::to_string(b->analyzer().settings.pointsPerDecade));
}
void BodeLevel(ScpiCall& call) {
    Set(call, [](BodeSettings& s, double v) { return s.levelDbfs = v, true; });
}
void BodeLevelQuery(ScpiCall& call) {
    if (BodeControl* b = Analyzer(call)) call.ReplyNumber(b->analyzer().settings.levelDbfs);
}
void BodeModeCommand(ScpiCall& call) {
    static constexpr std::string_view kModes[] = {"REFerence", "GENerator"};
    const std::optional<size_t> mode = call.Choice(0, kModes);
    if (!mode) return;
    if (BodeControl* b = Analyzer(call)) {
        BodeSettings s = b->analyzer().settings;
        s.mode = *mode == 0 ? BodeMode::Reference : BodeMode::Generator;
        Apply(call, *b, s);
    }
}
void BodeModeQuery(ScpiCall& call) {
    if (BodeControl* b = Analyzer(call))
        call.Reply(b->analyzer().settings.mode == BodeMode::Reference ? "REF" : "GEN");
}
void BodeRun(ScpiCall& call) {
    BodeControl* b = Analyzer(call);
    if (!b) return;
    std::string error;
    if (!b->Run(error)) call.Error(kHardwareError, error);
}
void BodeStateQuery(ScpiCall& call) {
    BodeControl* b = Analyzer(call);
    if (!b) return;
    switch (b->analyzer().State()) {
        case BodeState::Idle:
            return call.Reply("IDLE");
        case BodeState::Run:
            return call.Reply("RUN");
        case BodeState::Done:
            return call.Reply("DONE");
        case BodeState::Aborted:
            return call.Reply("ABORTED");
    }
}
void BodeAbort(ScpiCall& call) {
    if (BodeControl* b = Analyzer(call)) b->Abort();
}
void BodeDataQuery(ScpiCall& call) {
    if (BodeControl* b = Analyzer(call)) call.ReplyBlock(BodeDataLines(b->analyzer().Points()));
}

void BodeCalibrate(ScpiCall& call) {
    BodeControl* b = Analyzer(call);
    if (!b) return;
    std::string error;
    if (!b->Calibrate(error)) call.Error(kHardwareError, error);
}
void BodeCalibrationUse(ScpiCall& call) {
    const std::optional<bool> use = call.Boolean(0);
    if (!use) return;
    if (BodeControl* b = Analyzer(call)) {
        BodeSettings s = b->analyzer().settings;
        s.useCalibration = *use;
        Apply(call, *b, s);
    }
}
void BodeCalibrationUseQuery(ScpiCall& call) {
    if (BodeControl* b = Analyzer(call))
        call.Reply(b->analyzer().settings.useCalibration ? "1" : "0");
}
void BodeDelayQuery(ScpiCall& call) {
    // The delay the last sweep took out of the phase, in seconds, and how it was known: CAL
    // (devices' report and calibration: the circuit's own phase), REL (the devices' report
    // alone: the phase is relative), PROB (the probe through the circuit: relative, its delay
    // gone too), NONE (REFerence mode, or no sweep yet).
    BodeControl* b = Analyzer(call);
    if (!b) return;
    const BodeSweep::RemovedDelay d = b->analyzer().Sweep().Removed();
    static constexpr const char* kNames[] = {"NONE", "PROB", "REL", "CAL"};
    call.Reply(ScpiNumber(static_cast<double>(d.frames) / BodeSweep::kSampleRate) + "," +
               kNames[static_cast<int>(d.source)]);
}

void BodeDelaySpreadQuery(ScpiCall& call) {
    // How far the devices' report moved while the last sweep's points were measured, in seconds
    // (0 where it held still, or in REFerence mode): the phase's uncertainty is 360° times it
    // times the frequency.
    if (BodeControl* b = Analyzer(call))
        call.Reply(ScpiNumber(static_cast<double>(b->analyzer().Sweep().Removed().spreadFrames) /
                              BodeSweep::kSampleRate));
}

void BodeOutputDevice(ScpiCall& call) {
    SetDevice(call, &BodeControl::OutputNames, &BodeControl::SetOutputDevice, false);
}
void BodeOutputDeviceQuery(ScpiCall& call) {
    BodeControl* b = Analyzer(call);
    if (!b) return;
    call.ReplyString(NamedOutput(b->OutputDevice(), [b] { return b->OutputNames(); }));
}
void BodeInputDevice(ScpiCall& call) {
    SetDevice(call, &BodeControl::InputNames, &BodeControl::SetInputDevice, true);
}
void BodeInputDeviceQuery(ScpiCall& call) {
    if (BodeControl* b = Analyzer(call)) call.ReplyString(b->InputDevice());
}
