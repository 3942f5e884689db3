// The continuous input ring: frames come out as they went in, across the wrap and across writes
// that split a frame; stretches not yet written or already overwritten are refused; and a reader
// on another thread never accepts a torn copy.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/InputRing.h"

namespace {

// Frame f carries left = f mod 32768 and right = -(left) - 1, so any frame tells its number.
int16_t Left(uint64_t f) {
    return static_cast<int16_t>(f % 32768);
}
int16_t Right(uint64_t f) {
    return static_cast<int16_t>(-Left(f) - 1);
}

std::vector<int16_t> Frames(uint64_t first, size_t count) {
    std::vector<int16_t> v;
    for (uint64_t f = first; f < first + count; ++f) v.push_back(Left(f)), v.push_back(Right(f));
    return v;
}

TEST(InputRing, KeepsTheStreamAcrossTheWrapAndSplitFrames) {
    InputRing ring(1000);  // rounded up to 1024
    EXPECT_EQ(ring.capacity(), 1024u);
    std::vector<int16_t> stream = Frames(0, 3000);
    // Writes of odd lengths split frames between calls.
    size_t at = 0;
    for (size_t len : {1u, 6u, 333u, 1001u, 7u, 2000u, 2652u}) {
        ring.write(stream.data() + at, len);
        at += len;
    }
    ASSERT_EQ(at, stream.size());
    EXPECT_EQ(ring.written(), 3000u);

    std::vector<int16_t> got(2 * 1024);
    ASSERT_TRUE(ring.read(3000 - 1024, 1024, got.data()));
    EXPECT_EQ(got, Frames(3000 - 1024, 1024));
    ASSERT_TRUE(ring.read(2500, 10, got.data()));
    EXPECT_EQ(std::vector<int16_t>(got.begin(), got.begin() + 20), Frames(2500, 10));

    EXPECT_FALSE(ring.read(3000 - 1025, 10, got.data()));  // overwritten
    EXPECT_FALSE(ring.read(2995, 10, got.data()));         // not written yet
    EXPECT_FALSE(ring.read(0, 1025, got.data()));          // more than it holds
    EXPECT_TRUE(ring.read(3000, 0, got.data()));

    // A start computed below frame 0 wraps to a huge number, and its end back under written().
    InputRing young(256);
    std::vector<int16_t> some = Frames(0, 200);
    young.write(some.data(), some.size());
    EXPECT_FALSE(young.read(UINT64_MAX - 33, 100, got.data()));
    EXPECT_TRUE(young.read(0, 100, got.data()));
}

TEST(InputRing, ReaderOnAnotherThreadNeverAcceptsATornCopy) {
    InputRing ring(256);
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        uint64_t f = 0;
        while (!stop.load()) {
            std::vector<int16_t> chunk = Frames(f, 37);
            ring.write(chunk.data(), chunk.size());
            f += 37;
        }
    });
    std::vector<int16_t> got(2 * 200);
    int accepted = 0;
    int refused = 0;
    for (int i = 0; i < 20000 || accepted < 100; ++i) {
        uint64_t end = ring.written();
        if (end < 256) continue;
        // Reading close behind the writer, and sometimes a stretch it is about to overwrite.
        uint64_t from = end - (i % 2 ? 200 : 256);
        size_t frames = i % 2 ? 200 : 100;
        if (!ring.read(from, frames, got.data())) {
            ++refused;
            continue;
        }
        ++accepted;
        for (size_t k = 0; k < frames; ++k) {
            ASSERT_EQ(got[2 * k], Left(from + k)) << "frame " << from + k;
            ASSERT_EQ(got[2 * k + 1], Right(from + k)) << "frame " << from + k;
        }
    }
    stop.store(true);
    writer.join();
    EXPECT_GT(accepted, 0);
    RecordProperty("refused", refused);
}

}  // namespace
