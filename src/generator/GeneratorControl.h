#pragma once
// The signal generator as the remote control drives it: the settings of each channel, the output
// device and whether it plays. The app's GeneratorHost implements it; every call comes on the UI
// thread, and a refused call changes nothing.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "generator/GeneratorSettings.h"

class GeneratorControl {
  public:
    virtual ~GeneratorControl() = default;

    virtual const ChannelSettings& channel(size_t c) const = 0;
    // What is wrong when the settings are refused (out of range, past full scale).
    virtual std::optional<std::string> SetChannel(size_t c, const ChannelSettings& settings) = 0;

    // The output devices, listed afresh, and the one it plays on (empty: the system's default).
    virtual std::vector<std::string> ListOutputs() = 0;
    virtual const std::string& device() const = 0;
    // What is wrong when a playing generator cannot move to the device.
    virtual std::optional<std::string> SetDevice(const std::string& name) = 0;

    // What is wrong when the device does not open.
    virtual std::optional<std::string> SetOutput(bool on) = 0;
    virtual bool Playing() const = 0;
    // Seconds from a change of the settings to its sound at the output, at most; 0 while silent.
    virtual double OutputLatencySeconds() const { return 0; }
};
