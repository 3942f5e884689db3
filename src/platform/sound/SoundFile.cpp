#include "platform/sound/SoundFile.h"

#include <fcntl.h>
#include <samplerate.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <optional>

#include "core/Rounding.h"
#include "platform/Files.h"

namespace {

constexpr sf_count_t kChunkFrames = 4096;
// The converter sees at least this much of the file before the first frame wanted, so that
// frame comes out as it would in the middle of converting the whole file.
constexpr int64_t kLeadInFrames = 1024;
// libsamplerate converts by ratios from 1/256 to 256.
constexpr int64_t kMaxRateRatio = 256;

std::string Trimmed(const char* text) {
    std::string t = text != nullptr ? text : "";
    while (!t.empty() && (t.back() == '.' || t.back() == ' ' || t.back() == '\n')) t.pop_back();
    return t;
}

// libsndfile scales 16-bit samples by 1/32768 on the way to floating point, so this gives
// them back exactly; finer formats are rounded, louder-than-full-scale floats saturate.
int16_t ToSample16(double x) {
    return RoundTo<int16_t>(x * 32768.0);
}

// Frames of any channel count as stereo: mono on both sides, the first two of more.
class StereoReader {
  public:
    StereoReader(SNDFILE* file, int channels) : file_(file), channels_(channels) {}

    // Up to n frames into stereo[0 .. 2n); returns how many, or -1 when the file is damaged.
    sf_count_t Read(double* stereo, sf_count_t n) {
        raw_.resize(static_cast<std::size_t>(n) * channels_);
        const sf_count_t got = sf_readf_double(file_, raw_.data(), n);
        if (got < n && sf_error(file_) != SF_ERR_NO_ERROR) return -1;
        for (sf_count_t i = 0; i < got; ++i) {
            const double* frame = &raw_[static_cast<std::size_t>(i) * channels_];
            stereo[2 * i] = frame[0];
            stereo[2 * i + 1] = channels_ > 1 ? frame[1] : frame[0];
        }
        return got;
    }

    // Moves to a frame: by seeking where the format allows it, else by reading up to it.
    bool MoveTo(sf_count_t frame) {
        if (frame == 0) return true;
        if (sf_seek(file_, frame, SEEK_SET) == frame) return true;
        sf_seek(file_, 0, SEEK_SET);
        std::vector<double> skipped(2 * kChunkFrames);
        for (sf_count_t left = frame; left > 0;) {
            const sf_count_t got = Read(skipped.data(), std::min(left, kChunkFrames));
            if (got <= 0) return false;
            left -= got;
        }
        return true;
    }

    // libsndfile's words for what went wrong; empty when it reports no error, so that its
    // "No Error" never reaches the user.
    std::string ErrorText() const {
        if (sf_error(file_) == SF_ERR_NO_ERROR) return {};
        std::string text = Trimmed(sf_strerror(file_));
        if (text.rfind("Error : ", 0) == 0) text.erase(0, 8);
        return text;
    }

  private:
    SNDFILE* file_;
    int channels_;
    std::vector<double> raw_;
};

void AppendFrames(SoundFileFrames& out, const double* stereo, int64_t frames) {
    for (int64_t i = 0; i < 2 * frames; ++i) out.samples.push_back(ToSample16(stereo[i]));
}

// A file at 44100 frames per second: straight through.
bool ReadNative(StereoReader& reader, int64_t start, int64_t count, SoundFileFrames& out) {
    if (!reader.MoveTo(start)) return false;
    std::vector<double> stereo(2 * kChunkFrames);
    while (out.frames() < count) {
        const sf_count_t want = std::min<int64_t>(count - out.frames(), kChunkFrames);
        const sf_count_t got = reader.Read(stereo.data(), want);
        if (got < 0) return false;
        AppendFrames(out, stereo.data(), got);
        if (got < want) break;
    }
    return true;
}

// Any other rate through libsamplerate. The conversion starts a little before the wanted frame,
// at a source frame that falls exactly on an output frame, so the output keeps its time grid
// wherever it starts.
bool ReadConverted(StereoReader& reader, int rate, int64_t start, int64_t count,
                   SoundFileFrames& out) {
    const int64_t g = std::gcd<int64_t>(rate, kSoundFileRate);
    const int64_t sourceStep = rate / g;
    const int64_t outputStep = kSoundFileRate / g;
    const int64_t leadSteps = (kLeadInFrames + sourceStep - 1) / sourceStep;
    const int64_t firstStep = std::max<int64_t>(0, start / outputStep - leadSteps);
    int64_t discard = start - firstStep * outputStep;
    if (!reader.MoveTo(firstStep * sourceStep)) return false;

    int error = 0;
    SRC_STATE* converter = src_new(SRC_SINC_MEDIUM_QUALITY, 2, &error);
    if (converter == nullptr) {
        out.error = std::string("its rate cannot be converted (") + src_strerror(error) + ")";
        return true;
    }
    std::vector<double> raw(2 * kChunkFrames);
    std::vector<float> input(2 * kChunkFrames);
    std::vector<float> output(2 * kChunkFrames);
    std::vector<double> converted(2 * kChunkFrames);
    long inputFrames = 0;
    long inputUsed = 0;
    bool endOfInput = false;
    bool damaged = false;
    SRC_DATA data{};
    data.src_ratio = static_cast<double>(kSoundFileRate) / rate;
    while (out.frames() < count) {
        if (inputUsed == inputFrames && !endOfInput) {
            const sf_count_t got = reader.Read(raw.data(), kChunkFrames);
            if (got < 0) {
                damaged = true;
                break;
            }
            std::transform(raw.begin(), raw.begin() + 2 * got, input.begin(),
                           [](double v) { return static_cast<float>(v); });
            inputFrames = static_cast<long>(got);
            inputUsed = 0;
            endOfInput = got < kChunkFrames;
        }
        data.data_in = input.data() + 2 * inputUsed;
        data.input_frames = inputFrames - inputUsed;
        data.data_out = output.data();
        data.output_frames = kChunkFrames;
        data.end_of_input = endOfInput ? 1 : 0;
        error = src_process(converter, &data);
        if (error != 0) {
            out.error = std::string("its rate cannot be converted (") + src_strerror(error) + ")";
            break;
        }
        inputUsed += data.input_frames_used;
        const int64_t made = data.output_frames_gen;
        if (made == 0 && endOfInput && inputUsed == inputFrames) break;
        const int64_t skipped = std::min(discard, made);
        discard -= skipped;
        const int64_t kept = std::min(made - skipped, count - out.frames());
        std::copy(output.begin() + 2 * skipped, output.begin() + 2 * (skipped + kept),
                  converted.begin());
        AppendFrames(out, converted.data(), kept);
    }
    src_delete(converter);
    return !damaged;
}

std::string Seconds(int64_t frames) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f s", static_cast<double>(frames) / kSoundFileRate);
    return text;
}

// A WAV or AIFF file cut short still opens: libsndfile takes the sound the file holds and notes
// in its log the data chunk's length in the header beside the length there is ("data : 176400
// (should be 99956)"). The part of the declared sound the file holds, when it holds less.
std::optional<double> HeldFraction(SNDFILE* file) {
    std::string log(16384, '\0');
    sf_command(file, SFC_GET_LOG_INFO, log.data(), static_cast<int>(log.size()));
    log.resize(std::strlen(log.c_str()));
    std::size_t at = 0;
    while (at < log.size()) {
        std::size_t end = log.find('\n', at);
        if (end == std::string::npos) end = log.size();
        std::string_view line(log.data() + at, end - at);
        at = end + 1;
        while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
        if (line.rfind("data :", 0) != 0 && line.rfind("SSND :", 0) != 0) continue;
        const std::size_t should = line.find("(should be ");
        if (should == std::string_view::npos) continue;
        unsigned long long declared = 0;
        unsigned long long held = 0;
        const std::string_view d = line.substr(6);
        const std::string_view h = line.substr(should + 11);
        const auto blank = d.find_first_not_of(' ');
        if (blank == std::string_view::npos) continue;
        if (std::from_chars(d.data() + blank, d.data() + d.size(), declared).ec != std::errc() ||
            std::from_chars(h.data(), h.data() + h.size(), held).ec != std::errc())
            continue;
        // A length of 0 or all ones is how a writer that could not seek back says "unknown".
        if (declared == 0 || declared >= 0xFFFFFF00ull || held >= declared) continue;
        return static_cast<double>(held) / static_cast<double>(declared);
    }
    return std::nullopt;
}

SoundFileFrames ReadOpened(SNDFILE* file, const SF_INFO& info, int64_t start, int64_t count) {
    SoundFileFrames out;
    if (info.channels < 1 || info.samplerate < 1) {
        out.error = "its header is damaged (no channels or no sample rate)";
        return out;
    }
    if (info.frames <= 0) {
        out.error = "it holds no sound";
        return out;
    }
    const int64_t rate = info.samplerate;
    if (rate * kMaxRateRatio < kSoundFileRate || rate > kSoundFileRate * kMaxRateRatio) {
        out.error = "its sample rate of " + std::to_string(rate) + " Hz cannot be converted";
        return out;
    }
    const long double total = std::floor(static_cast<long double>(info.frames) * kSoundFileRate /
                                         static_cast<long double>(rate));
    out.totalFrames = static_cast<int64_t>(std::min<long double>(total, 1e18L));
    // At a very high rate a few frames last less than one frame at 44100.
    if (out.totalFrames == 0) {
        out.error = "it holds no sound";
        return out;
    }
    start = std::max<int64_t>(start, 0);
    count = std::min(std::max<int64_t>(count, 0), std::max<int64_t>(out.totalFrames - start, 0));
    if (count == 0) return out;
    out.samples.reserve(static_cast<std::size_t>(2 * count));

    StereoReader reader(file, info.channels);
    const bool read = rate == kSoundFileRate
                          ? ReadNative(reader, start, count, out)
                          : ReadConverted(reader, info.samplerate, start, count, out);
    const std::string why = reader.ErrorText();
    const std::string because = why.empty() ? std::string() : " (" + why + ")";
    // The header said the file holds count frames from start on: fewer is a file cut short,
    // whether libsndfile calls it an error or not.
    if ((!read || out.frames() < count) && out.ok()) {
        // What came before the damage is sound, and is kept.
        if (out.frames() == 0) {
            out.error = "it is damaged" + because;
        } else {
            out.endsEarly = "it ends early" + because + ": the sound stops after " +
                            Seconds(start + out.frames()) + " of the " + Seconds(out.totalFrames) +
                            " its header gives";
        }
    }
    if (out.ok() && out.endsEarly.empty()) {
        if (const std::optional<double> cut = HeldFraction(file); cut) {
            const auto declared = static_cast<int64_t>(std::llround(out.totalFrames / *cut));
            out.endsEarly = "it ends early: it holds " + Seconds(out.totalFrames) + " of the " +
                            Seconds(declared) + " its header gives";
        }
    }
    if (!out.ok()) out.samples.clear();
    return out;
}

std::string OpenError() {
    const std::string why =
        sf_error(nullptr) != SF_ERR_NO_ERROR ? Trimmed(sf_strerror(nullptr)) : "";
    return "it is not a sound file that can be read" + (why.empty() ? "" : " (" + why + ")");
}

// libsndfile's view of a file held in memory.
struct MemoryFile {
    std::string_view bytes;
    sf_count_t position = 0;
};

sf_count_t MemoryLength(void* user) {
    return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size());
}

sf_count_t MemorySeek(sf_count_t offset, int whence, void* user) {
    auto* m = static_cast<MemoryFile*>(user);
    const sf_count_t size = static_cast<sf_count_t>(m->bytes.size());
    sf_count_t base = whence == SEEK_CUR ? m->position : whence == SEEK_END ? size : 0;
    if (offset > size || offset < -size) return -1;
    const sf_count_t target = base + offset;
    if (target < 0) return -1;
    m->position = target;
    return target;
}

sf_count_t MemoryRead(void* ptr, sf_count_t count, void* user) {
    auto* m = static_cast<MemoryFile*>(user);
    const sf_count_t size = static_cast<sf_count_t>(m->bytes.size());
    if (count <= 0 || m->position >= size) return 0;
    const sf_count_t n = std::min(count, size - m->position);
    std::memcpy(ptr, m->bytes.data() + m->position, static_cast<std::size_t>(n));
    m->position += n;
    return n;
}

sf_count_t MemoryWrite(const void*, sf_count_t, void*) {
    return 0;
}

sf_count_t MemoryTell(void* user) {
    return static_cast<MemoryFile*>(user)->position;
}

}  // namespace

SoundFileFrames ReadSoundFile(const std::string& path, int64_t startFrame, int64_t frameCount) {
    SoundFileFrames out;
    const int fd = OpenRegularFile(path, out.error);
    if (fd < 0) return out;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size == 0) {
        out.error = "the file is empty";
    } else {
        SF_INFO info{};
        // The descriptor stays ours, so it is closed once whatever libsndfile makes of it.
        SNDFILE* file = sf_open_fd(fd, SFM_READ, &info, SF_FALSE);
        if (file == nullptr) {
            out.error = OpenError();
        } else {
            out = ReadOpened(file, info, startFrame, frameCount);
            sf_close(file);
        }
    }
    ::close(fd);
    return out;
}

SoundFileFrames ParseSoundFile(std::string_view bytes, int64_t startFrame, int64_t frameCount) {
    SoundFileFrames out;
    if (bytes.empty()) {
        out.error = "the file is empty";
        return out;
    }
    MemoryFile memory{bytes};
    SF_VIRTUAL_IO io{MemoryLength, MemorySeek, MemoryRead, MemoryWrite, MemoryTell};
    SF_INFO info{};
    SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, &memory);
    if (file == nullptr) {
        out.error = OpenError();
        return out;
    }
    out = ReadOpened(file, info, startFrame, frameCount);
    sf_close(file);
    return out;
}

SoundFileFrames SndfileReader::Read(const std::string& path, int64_t startFrame,
                                    int64_t frameCount) {
    return ReadSoundFile(path, startFrame, frameCount);
}
