#pragma once
// The generator's settings in the second settings file, as `generator.<key>` lines: per channel
// ("generator.ch1.frequency") and the output device ("generator.device"). Whether it plays is
// never kept: the generator does not start by itself. A damaged or missing value reads as its
// default, and a channel whose values together do not pass CheckChannel reads as the defaults.

#include <functional>
#include <optional>
#include <string>

#include "generator/GeneratorSettings.h"

struct GeneratorConfig {
    GeneratorSettings settings;
    std::string device;  // empty: the system's default output
};

using ConfGet = std::function<std::optional<std::string>(const std::string& key)>;
using ConfSet = std::function<void(const std::string& key, const std::string& value)>;

GeneratorConfig ReadGeneratorConfig(const ConfGet& get);
void WriteGeneratorConfig(const GeneratorConfig& config, const ConfSet& set);
