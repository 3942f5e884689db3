// The sound-file reader on arbitrary bytes: it must never crash, leak, hang or hit undefined
// behaviour, and what it hands back must keep its promises: whole stereo frames, no more than
// asked and none past the file's length, and nothing but the reason when it refuses a file.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/sound/SoundFile.h"

namespace {

void Check(const SoundFileFrames& f, int64_t start, int64_t count) {
    bool kept = true;
    if (f.ok()) {
        kept = f.samples.size() % 2 == 0 && f.frames() <= count && f.totalFrames > 0 &&
               (start >= f.totalFrames ? f.frames() == 0 : start + f.frames() <= f.totalFrames);
    } else {
        kept = f.samples.empty();
    }
    if (!kept) {
        std::fprintf(stderr, "broken promise: start %lld, %lld frames of %lld, error \"%s\"\n",
                     static_cast<long long>(start), static_cast<long long>(f.frames()),
                     static_cast<long long>(f.totalFrames), f.error.c_str());
        std::abort();
    }
}

}  // namespace

// libvorbis keeps what it allocated for a stream whose headers break off; libsndfile cannot free
// it. A handle of ours left open would still show, allocated in libsndfile.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libvorbis.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const SoundFileFrames first = ParseSoundFile(bytes, 0, 4096);
    Check(first, 0, 4096);
    // From the middle too: the seek, and the converter's lead-in before the start.
    if (first.ok() && first.totalFrames > 2) {
        const int64_t middle = first.totalFrames / 2;
        Check(ParseSoundFile(bytes, middle, 1000), middle, 1000);
    }
    return 0;
}
