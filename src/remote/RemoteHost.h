#pragma once
// What the remote commands need of the running instrument. The app implements it over the face
// and its windows; tests use a fake. Every call comes on the UI thread, between two sweeps.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ScopeState.h"

class BodeControl;
class GeneratorControl;
class SpectrumControl;

class RemoteHost {
  public:
    virtual ~RemoteHost() = default;

    // The program's version, for *IDN?.
    virtual std::string Version() = 0;
    // *TST?: what failed in the self-test of the built-in devices; nullopt when it passed.
    virtual std::optional<std::string> SelfTest() = 0;
    // The first-start panel state, in memory only: no settings file is read or written.
    virtual void Reset() = 0;
    // Whether an operation started by an earlier command (a single capture, the first buffer
    // after a run) is still under way; *OPC? and *WAI wait until it is not.
    virtual bool OperationsPending() = 0;

    // Start and Stop of the face; Single captures one buffer and stops.
    virtual void Run() = 0;
    virtual void Stop() = 0;
    virtual void Single() = 0;
    virtual bool Running() = 0;

    // The input list in device-number order, and the number Start opens.
    virtual std::vector<std::string> InputNames() = 0;
    virtual int CurrentInput() = 0;
    // Chooses input `number` of InputNames(), as the chooser does.
    virtual void SelectInput(int number) = 0;

    // What the last sweep left: samples, traces, references.
    virtual const ScopeState& State() = 0;
    // Puts volts per channel in force and in qm7104.conf (the figures are already checked).
    virtual void SetVoltsCalibration(const VoltsCalibration& c) = 0;
    // Whether the last sweep's buffer was captured wholly after every change an earlier command
    // made to what comes in (:RUN, :SINGle, another input, the generator's settings); until one
    // is, measurements answer 9.91E37 rather than figures of older input.
    virtual bool SweepCurrent() { return true; }

    // The screen's picture as Copy makes it, as PNG, without Copy's side effects; nullopt when
    // it cannot be made.
    virtual std::optional<std::string> ScreenPng() = 0;

    // The windows that open and close by name, each as a header pattern ("MEASurement").
    virtual std::vector<std::string> WindowNames() = 0;
    // Opens or closes the window named by its pattern; false when that failed.
    virtual bool SetWindowOpen(std::string_view pattern, bool open) = 0;

    // The text of a message box the last command would have shown (commands run remotely show
    // none); empty when there is none left. Each one becomes a -240 error.
    virtual std::string TakeMessage() = 0;

    // The network analyzer (:BODE:...); null where the program has none.
    virtual BodeControl* Bode() { return nullptr; }
    // The spectrum analyzer (:SPECtrum:...); null where the program has none.
    virtual SpectrumControl* SpectrumAnalysis() { return nullptr; }
    // The signal generator (:SOURce<n>:..., :OUTPut...); null where the program has none.
    virtual GeneratorControl* Generator() { return nullptr; }
};
