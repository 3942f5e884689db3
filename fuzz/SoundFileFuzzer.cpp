// The sound file reader on arbitrary bytes: whatever libsndfile makes of them, our conversion to
// 16-bit stereo at 44100 must never crash or hit undefined behaviour, and gives at most the frames
// asked for, or a reason and no values.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/audio/SndFileReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The reader takes a path: the bytes become a file in memory.
    const int fd = memfd_create("sound", 0);
    if (fd < 0) return 0;
    for (size_t done = 0; done < size;) {
        const ssize_t n = write(fd, data + done, size - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    constexpr int32_t kFrames = 4096;
    SndFileReader reader;
    const SoundFileContents read = reader.ReadStereo44100(path, kFrames);
    close(fd);
    if (read.ok() ? read.values.size() > 2u * kFrames || read.values.size() % 2 != 0
                  : !read.values.empty())
        std::abort();
    return 0;
}
