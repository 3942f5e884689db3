/*
 * Stands in for a remote instrument whose input selection and calibration live in one ScopeState
 * it owns, with canned answers for the version, self-test and screen image. Run, Stop, Single and
 * SetWindowOpen append to calls in order, so a test can check the sequence. Run also queues
 * runMessage, which TakeMessage hands back first in, first out. CurrentInput and SelectInput read
 * and write state->deviceId, so a selection made here also shows in State().
 */
#pragma once
// A RemoteHost for tests: an instrument made of a ScopeState and a few recorded calls.

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/ScopeState.h"
#include "remote/RemoteHost.h"

class FakeRemoteHost : public RemoteHost {
  public:
    std::string Version() override { return "1.2.3"; }
    std::optional<std::string> SelfTest() override { return selfTestFailure; }
    // Reset only counts; it clears neither pending nor running.
    void Reset() override { ++resets; }
    bool OperationsPending() override { return pending; }
    void Run() override {
        calls.push_back("Run");
        if (!runMessage.empty()) messages.push_back(runMessage);
        running = true;
    }
    void Stop() override {
        calls.push_back("Stop");
        running = false;
    }
    void Single() override {
        calls.push_back("Single");
        // Only Single sets pending, and nothing here clears it, so a test resets it by hand.
        pending = true;
    }
    bool Running() override { return running; }
    std::vector<std::string> InputNames() override { return inputs; }
    int CurrentInput() override { return state->deviceId; }
    void SelectInput(int number) override { state->deviceId = number; }
    const ScopeState& State() override { return *state; }
    void SetVoltsCalibration(const VoltsCalibration& c) override {
        state->volts = c;
        // The calibration goes both to state->volts and, through WriteVoltsCalibration, into
        // state->conf.
        WriteVoltsCalibration(c, state->conf);
    }
    std::optional<std::string> ScreenPng() override { return png; }
    std::vector<std::string> WindowNames() override { return {"MEASurement", "LOGGer", "GUIDe"}; }
    bool SetWindowOpen(std::string_view pattern, bool open) override {
        calls.push_back(std::string(open ? "Open " : "Close ") + std::string(pattern));
        return true;
    }
    SpectrumControl* SpectrumAnalysis() override { return spectrum; }
    std::string TakeMessage() override {
        // An empty queue gives an empty string rather than an error.
        if (messages.empty()) return {};
        std::string m = messages.front();
        messages.pop_front();
        return m;
    }

    GeneratorControl* Generator() override { return generator; }

    std::unique_ptr<ScopeState> state = MakeScopeState();
    GeneratorControl* generator = nullptr;
    bool pending = false;
    bool running = false;
    int resets = 0;
    std::vector<std::string> calls;
    std::vector<std::string> inputs{"Default input", "Mic \"front\"", "QM-7104 test signal"};
    // A test sets this to std::nullopt to make ScreenPng report no image.
    std::optional<std::string> png = std::string("\x89PNG\r\n\x1a\n", 8);
    std::optional<std::string> selfTestFailure;
    std::string runMessage;  // what Run's message box would say
    std::deque<std::string> messages;
    SpectrumControl* spectrum = nullptr;  // none unless a test hands one in
};
