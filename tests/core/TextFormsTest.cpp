/*
 * Checks how numbers become text and how text becomes numbers. GeneralText writes the shortest
 * general form of a value, with an exponent for very small or very large magnitudes; FirstChars
 * cuts that text to a caption's width. PatternText writes a fixed count of decimals but leaves out
 * zeros. Each case compares the result with an exact expected string or value.
 */
#include "core/TextForms.h"

#include <gtest/gtest.h>

#include "core/Rounding.h"

TEST(TextForms, GeneralTextCutToSixCharacters) {
    struct Case {
        double value;
        const char* expected;
    };
    const Case cases[] = {
        {-6.0206, "-6.020"}, {96.329466, "96.329"}, {65535000, "655350"},
        {0.03125, "0.0312"}, {0.1234567, "0.1234"}, {1234.5678, "1234.5"},
    };
    // The value is streamed after the check so that a failure names its input.
    for (const Case& c : cases)
        EXPECT_EQ(FirstChars(GeneralText(c.value), 6), c.expected) << c.value;
}

TEST(TextForms, GeneralTextShapes) {
    EXPECT_EQ(GeneralText(1.5E-05), "1.5E-05");
    EXPECT_EQ(GeneralText(5.0), "5");
    EXPECT_EQ(GeneralText(-220.0), "-220");
    EXPECT_EQ(GeneralText(-0.0), "0");
    EXPECT_EQ(GeneralText(1e20), "1E+20");
    EXPECT_EQ(GeneralText(0.015625f), "0.015625");
    EXPECT_EQ(GeneralText(5.0f * 0.932f), "4.66");
    // A double shows at most fifteen significant digits, and a float at most seven.
    EXPECT_EQ(GeneralText(1.0 / 3.0), "0.333333333333333");
    EXPECT_EQ(GeneralText(1.0f / 3.0f), "0.3333333");
    // The timebase caption keeps the first four characters of 18.310546875 / 5.
    EXPECT_EQ(FirstChars(GeneralText(18.310546875 / 5), 4), "3.66");
}

TEST(TextForms, Patterns) {
    struct Case {
        double value;
        int decimals;
        const char* expected;
    };
    const Case cases[] = {
        {8.123456, 4, "8.1235"},
        {0.25, 4, ".25"},
        {5, 4, "5."},
        {1000, 2, "1000."},
        {0, 2, "."},
        {-6.0206, 2, "-6.02"},
        {2.345, 2, "2.35"},
        // Past 2^53 the scaled value loses its last digits; the fraction must not come from them.
        {1e15 + 0.25, 4, "1000000000000000.25"},
        {1e15 + 0.5, 2, "1000000000000000.5"},
    };
    for (const Case& c : cases) EXPECT_EQ(PatternText(c.value, c.decimals), c.expected) << c.value;
}

TEST(TextForms, TimeOfDay) {
    // The argument is a fraction of a day, so 1/1440 is one minute; 2.75 gives 18:00:00 because
    // whole days are dropped.
    EXPECT_EQ(TimeOfDayText(0.0), "00:00:00");
    EXPECT_EQ(TimeOfDayText(0.5), "12:00:00");
    EXPECT_EQ(TimeOfDayText(1.0 / 1440.0), "00:01:00");
    EXPECT_EQ(TimeOfDayText(2.75), "18:00:00");
}

TEST(TextForms, LeadingNumber) {
    EXPECT_DOUBLE_EQ(LeadingNumber("  8"), 8.0);
    EXPECT_DOUBLE_EQ(LeadingNumber(".5"), 0.5);
    EXPECT_DOUBLE_EQ(LeadingNumber("-2.5E2 ohm"), -250.0);
    EXPECT_DOUBLE_EQ(LeadingNumber("4.7k"), 4.7);
    EXPECT_DOUBLE_EQ(LeadingNumber("12e"), 12.0);
    EXPECT_DOUBLE_EQ(LeadingNumber("abc"), 0.0);
    EXPECT_DOUBLE_EQ(LeadingNumber(""), 0.0);
    // A number too small for a double reads as zero.
    EXPECT_DOUBLE_EQ(LeadingNumber("1e-400"), 0.0);
    // Beyond the range of the field's type counts as no number at all.
    EXPECT_EQ(LeadingNumber("1e400"), 0.0);
    EXPECT_EQ(LeadingNumber("-1e400 ohm"), 0.0);
    // LeadingSingle is bounded by the float range, so 1e39 reads as zero while -3e38 fits.
    EXPECT_EQ(LeadingSingle("1e39"), 0.0f);
    EXPECT_EQ(LeadingSingle("-3e38"), -3e38f);
    EXPECT_EQ(LeadingSingle(" 4.7k"), 4.7f);
}

TEST(Rounding, HalvesToEvenFloorTruncate) {
    // Only exact ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    EXPECT_EQ(RoundHalfEven(3.5), 4.0);
    EXPECT_EQ(RoundHalfEven(2.5), 2.0);
    EXPECT_EQ(RoundHalfEven(-2.5), -2.0);
    EXPECT_EQ(RoundHalfEven(668.7), 669.0);
    EXPECT_EQ(FloorToInt(-0.5), -1);
    EXPECT_EQ(TruncateToInt(-0.5), 0);
    // RoundTo clamps, so 40000 becomes 32767; TryRoundTo gives nothing when 32767.5 rounds to
    // 32768.
    EXPECT_EQ(RoundTo<int16_t>(40000.0), 32767);
    EXPECT_FALSE(TryRoundTo<int16_t>(32767.5).has_value());
    EXPECT_EQ(TryRoundTo<int16_t>(-32768.4).value(), -32768);
}
