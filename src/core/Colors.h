#pragma once
// Colours as the instrument stores them: 24-bit values &H00BBGGRR, red in the low byte.

#include <cstdint>

using Color = uint32_t;

inline constexpr Color kBlack = 0x000000;
inline constexpr Color kGreen = 0x00FF00;
inline constexpr Color kRed = 0x0000FF;
inline constexpr Color kBlue = 0xFF0000;
inline constexpr Color kYellow = 0x00FFFF;
inline constexpr Color kWhite = 0xFFFFFF;
inline constexpr Color kLightBlue = 0xFFBB33;
inline constexpr Color kGrey = 0x555555;

// Lamps are red for on and blue for off.
inline constexpr Color kLampOn = kRed;
inline constexpr Color kLampOff = kBlue;

inline constexpr uint8_t RedOf(Color c) { return c & 0xFF; }
inline constexpr uint8_t GreenOf(Color c) { return (c >> 8) & 0xFF; }
inline constexpr uint8_t BlueOf(Color c) { return (c >> 16) & 0xFF; }
