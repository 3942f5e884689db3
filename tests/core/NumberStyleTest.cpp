#include "core/NumberStyle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct Case {
    std::string text;
    const char* expected;
};

}  // namespace

TEST(NumberStyle, WindowsWriteEveryKindOfFigureOneWay) {
    const Case cases[] = {
        // Frequencies: six significant digits, the unit chosen after rounding.
        {FrequencyText(999.95), "999.950 Hz"},
        {FrequencyText(999.9994), "999.999 Hz"},
        {FrequencyText(999.9996), "1.00000 kHz"},
        {FrequencyText(1000), "1.00000 kHz"},
        {FrequencyText(1000.4), "1.00040 kHz"},
        {FrequencyText(9999.996), "10.0000 kHz"},
        {FrequencyText(22050), "22.0500 kHz"},
        {FrequencyText(50), "50.0000 Hz"},
        {FrequencyText(0.5), "0.500000 Hz"},
        {FrequencyText(0), "0.00000 Hz"},
        {FrequencyText(kNaN), "----"},
        {FrequencyText(kInf), "----"},
        // Volts: five significant digits and an SI prefix chosen after rounding.
        {VoltsText(0.2), "200.00 mV"},
        {VoltsText(0.99999996), "1.0000 V"},
        {VoltsText(-0.0000123456), "−12.346 µV"},
        {VoltsText(1234.5), "1.2345 kV"},
        {VoltsText(0), "0.0000 V"},
        // Levels: two decimals, the real minus sign, no sign on a value that rounds to zero.
        {LevelText(-20, "dBFS"), "−20.00 dBFS"},
        {LevelText(-20.005001, "dBFS"), "−20.01 dBFS"},
        {LevelText(3.0103, "dB"), "3.01 dB"},
        {LevelText(-0.0, "dB"), "0.00 dB"},
        {LevelText(-0.004, "dB"), "0.00 dB"},
        {LevelText(-0.005001, "dB"), "−0.01 dB"},
        {LevelText(-kInf, "dB"), "----"},
        {LevelText(kNaN, "dBV"), "----"},
        // Percentages: four significant digits.
        {PercentText(0.1), "0.1000 %"},
        {PercentText(50), "50.00 %"},
        {PercentText(99.996), "100.0 %"},
        {PercentText(0.00123456), "0.001235 %"},
        {PercentText(kNaN), "----"},
        // THD and THD+N as "x % (y dB)".
        {DistortionText(0.001), "0.1000 % (−60.00 dB)"},
        {DistortionText(1), "100.0 % (0.00 dB)"},
        {DistortionText(kNaN), "----"},
        // The plain forms under them.
        {SignificantText(-0.000123456, 3), "−0.000123"},
        {SignificantText(-0.0, 5), "0.0000"},
        {SignificantText(12345.6, 5), "12346"},
        {SignedFixedText(-1.26, 1), "−1.3"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.text, c.expected);
}
