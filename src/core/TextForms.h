#pragma once
// The text forms every read-out, caption and file line uses.

#include <string>
#include <string_view>

// General text form: shortest decimal with at most 15 (double) or 7 (float) significant digits,
// no trailing zeros, exponent form like 1.5E-05 only for very small or large magnitudes, integral
// values without a point. The file form always uses a point.
std::string GeneralText(double v);
std::string GeneralText(float v);
std::string GeneralText(int v);

// The same with the user's decimal separator, for what the face shows.
std::string ScreenText(double v);
std::string ScreenText(float v);
std::string ScreenText(int v);
// The separator ScreenText uses; the window sets it from the user's locale at start-up.
void SetScreenDecimalSeparator(char separator);
char ScreenDecimalSeparator();

// The text without the spaces and tabs around it.
std::string_view TrimBlanks(std::string_view text);

// The first n characters of a text, cut, never rounded.
std::string FirstChars(std::string_view text, std::size_t n);
// FirstChars(GeneralText(v), n) and FirstChars(ScreenText(v), n) for a 64-bit value, formed on
// the stack: with n up to 15 they never allocate, which the sweep relies on.
std::string GeneralTextCut(double v, std::size_t n);
std::string ScreenTextCut(double v, std::size_t n);

// Pattern "###.##" (decimals 2) or "###.####" (decimals 4): all integer digits without a leading
// zero, up to `decimals` digits rounded half away from zero, trailing zeros dropped, the point
// always shown: 5 -> "5.", 0.25 -> ".25".
std::string PatternText(double v, int decimals);

// "hh:mm:ss" of a time value in days (the fraction of the day, 24-hour clock).
std::string TimeOfDayText(double days);

// The number at the start of a text: leading blanks skipped, an optional sign, digits with an
// optional decimal point and exponent. Text without such a number gives 0, and so does a number
// beyond the range of a double: a typed entry never yields infinity or NaN.
double LeadingNumber(std::string_view text);
// The same for a 32-bit field: a number beyond the float range also gives 0.
float LeadingSingle(std::string_view text);
