/*
 * Writes a canonical 44-byte WAV header for 16-bit stereo PCM at 44100 frames per second, then the
 * samples themselves, with every number little-endian.
 */
#include "storage/WavFile.h"

namespace {

void Put(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

std::string FormatWav(const int16_t* values, int32_t count) {
    constexpr uint32_t kRate = 44100;
    constexpr uint32_t kChannels = 2;
    constexpr uint32_t kBlockAlign = kChannels * 2;
    // Only whole frames go out: a count of 5 gives 2 frames and 8 data bytes, dropping the last
    // value, and a count of zero or less gives an empty data chunk.
    const uint32_t frames = count > 0 ? static_cast<uint32_t>(count) / kChannels : 0;
    const uint32_t dataBytes = frames * kBlockAlign;

    std::string out;
    out.reserve(44 + dataBytes);
    out += "RIFF";
    Put(out, 36 + dataBytes, 4);
    out += "WAVEfmt ";
    Put(out, 16, 4);  // the format chunk's size
    Put(out, 1, 2);   // PCM
    Put(out, kChannels, 2);
    Put(out, kRate, 4);
    Put(out, kRate * kBlockAlign, 4);
    Put(out, kBlockAlign, 2);
    Put(out, 16, 2);  // bits per sample
    out += "data";
    Put(out, dataBytes, 4);
    for (uint32_t i = 0; i < frames * kChannels; ++i) Put(out, static_cast<uint16_t>(values[i]), 2);
    return out;
}
