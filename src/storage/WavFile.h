#pragma once
// WAV files of the sample buffer, for other programs: 16-bit PCM, 2 channels, 44100 frames per
// second, as the sound card delivered them.

#include <cstdint>
#include <string>

// The bytes of a WAV file holding the whole frames among values[0 .. count - 1].
std::string FormatWav(const int16_t* values, int32_t count);
