/*
 * Handles the remote's volts calibration commands. A setter or clearer copies the host's stored
 * VoltsCalibration, changes one channel's entry in its input or output array through a member
 * pointer, and hands the whole copy back through SetVoltsCalibration. Queries read the same entry.
 * These commands take the channel from the header's numeric suffix, while :MEASure:UNIT? takes it
 * as a parameter.
 */
#include "remote/VoltsCommands.h"

#include <array>
#include <optional>

#include "analysis/Measurements.h"
#include "remote/RemoteHost.h"

namespace {

using Figures = std::array<std::optional<double>, 2>;

// The channel of INPut<n> or SOURce<n>: 1 (left) or 2 (right); nullopt after -114.
std::optional<size_t> Channel(ScpiCall& call) {
    return call.SuffixChannel(2, "1 is the left channel, 2 the right");
}

// A clear leaves `volts` empty, so the entry becomes nullopt and the channel reads as
// uncalibrated. A failed number parse returns before anything is stored.
void Set(ScpiCall& call, Figures VoltsCalibration::*side, bool clear) {
    const std::optional<size_t> c = Channel(call);
    if (!c) return;
    std::optional<double> volts;
    if (!clear) {
        volts = call.Number(0);
        if (!volts) return;
    }
    // Changing a copy of the whole struct keeps the other channel and the other side as they were
    // when the struct is set back.
    VoltsCalibration next = call.host.State().volts;
    (next.*side)[*c] = volts;
    call.host.SetVoltsCalibration(next);
}

// 9.91E37 while the channel is not calibrated.
void Query(ScpiCall& call, Figures VoltsCalibration::*side) {
    const std::optional<size_t> c = Channel(call);
    if (!c) return;
    call.ReplyMeasured((call.host.State().volts.*side)[*c]);
}

}  // namespace

void InputCalibrationVolts(ScpiCall& call) {
    Set(call, &VoltsCalibration::input, false);
}
void InputCalibrationVoltsQuery(ScpiCall& call) {
    Query(call, &VoltsCalibration::input);
}
void InputCalibrationClear(ScpiCall& call) {
    Set(call, &VoltsCalibration::input, true);
}
void SourceCalibrationVolts(ScpiCall& call) {
    Set(call, &VoltsCalibration::output, false);
}
void SourceCalibrationVoltsQuery(ScpiCall& call) {
    Query(call, &VoltsCalibration::output);
}
void SourceCalibrationClear(ScpiCall& call) {
    Set(call, &VoltsCalibration::output, true);
}

void MeasureUnitQuery(ScpiCall& call) {
    const std::optional<int> channel = call.Channel(0, 2);
    if (!channel) return;
    // The parameter is 1 or 2, while MeasuringInVolts takes the channel as 0 or 1.
    call.Reply(MeasuringInVolts(call.host.State(), *channel - 1) ? "V" : "FS");
}
