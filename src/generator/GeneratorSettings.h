#pragma once
// What the signal generator plays on each of its two channels, the limits of every setting, and
// the check that refuses a setting outside them. Plain data; the UI thread owns it.

#include <array>
#include <optional>
#include <string>
#include <string_view>

enum class Waveform { Sine, Square, Triangle, Sawtooth, Pulse, Noise, PinkNoise, Sweep };

inline constexpr double kGeneratorRate = 44100.0;
inline constexpr double kMinFrequency = 0.1;
inline constexpr double kMaxFrequency = 22000.0;
inline constexpr double kFrequencyStep = 0.001;
inline constexpr double kMaxLevel = 0.0;  // dBFS: never louder than full scale
inline constexpr double kMinLevel = -140.0;
inline constexpr double kMinDuty = 0.1;  // percent
inline constexpr double kMaxDuty = 99.9;
inline constexpr double kMaxOffset = 1.0;     // fraction of full scale, either way
inline constexpr double kMaxPhase = 360.0;    // degrees, either way
inline constexpr double kMinSweepTime = 0.1;  // seconds
inline constexpr double kMaxSweepTime = 3600.0;
// The noise is Gaussian, cut at this many times its RMS, so its peak is known for the headroom.
inline constexpr double kNoiseCrest = 4.0;
// Noise's level is its RMS + 3.01 dB, which puts a sine and a noise of one level at one RMS.
inline constexpr double kNoiseLevelOffsetDb = 3.0102999566398121;  // 20 log10(sqrt 2)

struct ChannelSettings {
    Waveform waveform = Waveform::Sine;
    double frequency = 1000.0;  // Hz
    double level = -20.0;       // dBFS
    double offset = 0.0;        // fraction of full scale
    double phase = 0.0;  // degrees; the right channel's against the left's is their difference
    double duty = 50.0;  // percent of the period high, for the pulse
    double sweepStart = 20.0;  // Hz
    double sweepStop = 20000.0;
    double sweepTime = 10.0;  // seconds from start to stop
    bool sweepRepeat = true;  // else it stays at the stop frequency
    bool on = true;

    bool operator==(const ChannelSettings&) const = default;
};

struct GeneratorSettings {
    std::array<ChannelSettings, 2> channel;
    bool operator==(const GeneratorSettings&) const = default;
};

// Every waveform, in the order the window and the remote control list them: its name as the
// remote control and the settings file spell it, and its caption in the window.
struct WaveformEntry {
    Waveform waveform;
    std::string_view name;
    const char* caption;
};
inline constexpr WaveformEntry kWaveforms[] = {
    {Waveform::Sine, "SINusoid", "Sine"},          {Waveform::Square, "SQUare", "Square"},
    {Waveform::Triangle, "TRIangle", "Triangle"},  {Waveform::Sawtooth, "RAMP", "Sawtooth"},
    {Waveform::Pulse, "PULSe", "Pulse"},           {Waveform::Noise, "NOISe", "White noise"},
    {Waveform::PinkNoise, "PNOise", "Pink noise"}, {Waveform::Sweep, "SWEep", "Log sweep"},
};

// The waveform's name (from kWaveforms), and the waveform a name in its long or short form
// gives.
std::string_view WaveformName(Waveform w);
std::optional<Waveform> WaveformFromName(std::string_view name);

// The peak of a waveform of peak 1 once band-limited as the synthesis does it: a square's edges
// overshoot (Gibbs), and one near the top of the band is nearly its fundamental, 4/pi. At least
// 1 for square, sawtooth and pulse; 1 for the sine and the sweep.
double BandLimitedPeak(Waveform w, double hz, double duty);

// The peak as played at the channel's level: the band-limited peak (noise: kNoiseCrest times
// its RMS).
double PeakAmplitude(const ChannelSettings& c);

// Empty when every setting is within its limits and level and offset together stay within full
// scale; else what is wrong, for the user.
std::optional<std::string> CheckChannel(const ChannelSettings& c);

// Frequencies are set in steps of kFrequencyStep.
double RoundFrequency(double hz);
