#pragma once
// The one way the instrument windows write their numbers: frequencies in Hz or kHz with the same
// significant digits, levels in dB with two decimals, percentages with four significant digits,
// the real minus sign, and "----" for a figure that could not be made. The face, the guide and the
// remote answers keep their own forms; CSV files keep plain numbers.

#include <string>
#include <string_view>

// What a window shows for a figure it cannot make (not measured, not finite).
inline constexpr const char* kNoFigureText = "----";

// `decimals` fixed decimals with U+2212 for a negative value; a value that rounds to zero has no
// sign ("0.00", never "−0.00"). Not finite gives "----".
std::string SignedFixedText(double v, int decimals);

// `digits` significant digits in fixed notation, rounded once ("999.950", "0.001000"), signed
// as SignedFixedText.
std::string SignificantText(double v, int digits);

// Significant digits of every frequency an instrument window shows.
inline constexpr int kFrequencyDigits = 6;

// Hz below 1 kHz, kHz from there, chosen after rounding: 999.9996 Hz is "1.00000 kHz".
std::string FrequencyText(double hz);

// A level with two decimals and its unit: "−20.00 dBFS".
std::string LevelText(double db, std::string_view unit);

// A percentage with four significant digits: "0.1000 %".
std::string PercentText(double percent);

// Significant digits of every figure with an SI prefix (volts, seconds).
inline constexpr int kPrefixedDigits = 5;

// Five significant digits and an SI prefix from k to n before the unit, chosen after rounding:
// "18.141 µs", "141.42 mV", 0.9999996 V is "1.0000 V".
std::string PrefixedText(double v, std::string_view unit);

// Volts as every instrument window writes them: PrefixedText(v, "V").
std::string VoltsText(double volts);

// THD and THD+N from an amplitude ratio: "0.1000 % (−60.00 dB)".
std::string DistortionText(double ratio);
