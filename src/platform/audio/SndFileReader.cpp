/*
 * Reads a sound file with libsndfile into 16-bit interleaved stereo at 44100 frames per second. It
 * reads only as many input frames as the output limit needs and keeps the first two channels,
 * copying a mono channel to both sides. When the file's rate differs it resamples with
 * libsamplerate, then scales and clamps each value to 16 bits. Failures return no values and a
 * reason; a maxFrames below 1 returns empty contents with no reason.
 */
#include "platform/audio/SndFileReader.h"

#include <samplerate.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr int kRate = 44100;

SoundFileContents Failed(std::string why) {
    return SoundFileContents{{}, std::move(why)};
}

// Float files may hold what is no number at all; it reads as silence.
int16_t ToSample(float v) {
    if (std::isnan(v)) return 0;
    const double scaled = std::nearbyint(static_cast<double>(v) * 32768.0);
    // For example, 1.0 scales to 32768 and clamps to 32767, while -1.0 stays -32768.
    return static_cast<int16_t>(std::clamp(scaled, -32768.0, 32767.0));
}

}  // namespace

SoundFileContents SndFileReader::ReadStereo44100(const std::string& path, int32_t maxFrames) {
    SF_INFO info{};
    std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> file(sf_open(path.c_str(), SFM_READ, &info),
                                                     sf_close);
    if (!file)
        return Failed(std::string("it cannot be read as sound (") + sf_strerror(nullptr) + ")");
    if (info.channels < 1 || info.samplerate < 1) return Failed("it holds no sound");
    if (maxFrames < 1) return {};

    // Enough input for maxFrames output frames, and a little more for the converter's filter.
    const double ratio = static_cast<double>(kRate) / info.samplerate;
    // For example, with maxFrames 44100 and a 48000 Hz file, the ratio is 0.91875, ceil(44100 /
    // 0.91875) is 48000, and 256 more gives 48256 input frames.
    const sf_count_t wanted = static_cast<sf_count_t>(std::ceil(maxFrames / ratio)) +
                              (info.samplerate == kRate ? 0 : 256);
    const sf_count_t frames = std::min<sf_count_t>(info.frames, wanted);
    if (frames <= 0) return Failed("it holds no sound");

    // Floats come scaled to -1 .. 1 whatever the file's sample format.
    sf_command(file.get(), SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
    std::vector<float> all(static_cast<std::size_t>(frames) * info.channels);
    const sf_count_t read = sf_readf_float(file.get(), all.data(), frames);
    if (read <= 0)
        return Failed(std::string("its sound cannot be read (") + sf_strerror(file.get()) + ")");

    std::vector<float> stereo(static_cast<std::size_t>(read) * 2);
    for (sf_count_t f = 0; f < read; ++f) {
        const float* in = &all[static_cast<std::size_t>(f) * info.channels];
        stereo[2 * f] = in[0];
        // Channels after the second are ignored.
        stereo[2 * f + 1] = info.channels > 1 ? in[1] : in[0];
    }

    if (info.samplerate != kRate) {
        // The room is the expected output, read times ratio, plus 16 frames to spare, times two
        // values per frame.
        std::vector<float> converted(static_cast<std::size_t>(std::ceil(read * ratio) + 16) * 2);
        SRC_DATA data{};
        data.data_in = stereo.data();
        data.input_frames = static_cast<long>(read);
        data.data_out = converted.data();
        data.output_frames = static_cast<long>(converted.size() / 2);
        data.src_ratio = ratio;
        data.end_of_input = 1;
        if (const int err = src_simple(&data, SRC_SINC_MEDIUM_QUALITY, 2); err != 0)
            return Failed(std::string("its rate cannot be converted (") + src_strerror(err) + ")");
        // output_frames_gen is what the converter actually produced, which may be less than the
        // room given.
        converted.resize(static_cast<std::size_t>(data.output_frames_gen) * 2);
        stereo.swap(converted);
    }

    // The extra input read for the filter can give more than maxFrames output frames, so the
    // result is cut to maxFrames * 2 values.
    const std::size_t values = std::min(stereo.size(), static_cast<std::size_t>(maxFrames) * 2);
    if (values == 0) return Failed("it holds no sound");
    SoundFileContents out;
    out.values.resize(values);
    std::transform(stereo.begin(), stereo.begin() + static_cast<std::ptrdiff_t>(values),
                   out.values.begin(), ToSample);
    return out;
}
