#include "engine/Filters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

constexpr int32_t kUntouched = -7777;

class Filters : public ::testing::Test {
  protected:
    void SetUp() override {
        s->bufferBytes = 16384;
        s->leftTrace.fill(kUntouched);
        s->rightTrace.fill(kUntouched);
    }
    // Both channels of frames [from, to] set to v.
    void SetFrames(int from, int to, int16_t left, int16_t right) {
        for (int i = from; i <= to; ++i) {
            s->samples[2 * i] = left;
            s->samples[2 * i + 1] = right;
        }
    }
    void Only(int16_t ScopeState::*flag) {
        s->filterOn = 1;
        (*s).*flag = 1;
    }
    std::unique_ptr<ScopeState> s = MakeScopeState();
};

TEST_F(Filters, ConstantInputAcrossEachRangeAndNothingBeyond) {
    struct Case {
        const char* name;
        int16_t ScopeState::*flag;
        int last;  // last output frame at 16384 bytes
        int32_t value;
    };
    // LP6 and BP2 round each partial sum: a single rounding would give 947 and 696.
    const Case cases[] = {
        {"LP2", &ScopeState::filterLP2, 8190, 1000}, {"HP2", &ScopeState::filterHP2, 8180, 0},
        {"LP4", &ScopeState::filterLP4, 8178, 1000}, {"LP6", &ScopeState::filterLP6, 8162, 948},
        {"BP2", &ScopeState::filterBP2, 8162, 695},
    };
    for (const Case& c : cases) {
        s = MakeScopeState();
        SetUp();
        SetFrames(0, 16399, 1000, 1000);
        Only(c.flag);
        ExtractChannels(*s);
        for (int i : {0, 1, c.last / 2, c.last}) {
            EXPECT_EQ(s->leftTrace[i], c.value) << c.name << " frame " << i;
            EXPECT_EQ(s->rightTrace[i], c.value) << c.name << " frame " << i;
        }
        EXPECT_EQ(s->leftTrace[c.last + 1], kUntouched) << c.name;
        EXPECT_EQ(s->rightTrace[c.last + 1], kUntouched) << c.name;
    }
}

// The long buffer of zoom 1: each range ends where its formula says, and nothing after it.
TEST_F(Filters, LongBufferRangesReachTheirLastFrame) {
    struct Case {
        const char* name;
        int16_t ScopeState::*flag;
        int last;  // last output frame at 32768 bytes
        int32_t value;
    };
    const Case cases[] = {
        {"plain", nullptr, 16382, 1000},
        {"LP2", &ScopeState::filterLP2, 16382, 1000},
        {"HP2", &ScopeState::filterHP2, 16372, 0},
        {"LP4", &ScopeState::filterLP4, 16370, 1000},
        {"LP6", &ScopeState::filterLP6, 16354, 948},
        {"BP2", &ScopeState::filterBP2, 16354, 695},
    };
    for (const Case& c : cases) {
        s = MakeScopeState();
        SetUp();
        s->bufferBytes = 32768;
        SetFrames(0, 16399, 1000, -1000);
        if (c.flag) Only(c.flag);
        ExtractChannels(*s);
        for (int i : {0, 8191, 12000, c.last}) {
            EXPECT_EQ(s->leftTrace[i], c.value) << c.name << " frame " << i;
            EXPECT_EQ(s->rightTrace[i], -c.value) << c.name << " frame " << i;
        }
        EXPECT_EQ(s->leftTrace[c.last + 1], kUntouched) << c.name;
        EXPECT_EQ(s->rightTrace[c.last + 1], kUntouched) << c.name;
    }

    // Awt filters frames 0 to 16269 and writes 0 to 16264 back into the buffer.
    s = MakeScopeState();
    SetUp();
    s->bufferBytes = 32768;
    SetFrames(0, 16399, 1000, -1000);
    Only(&ScopeState::filterAwt);
    ExtractChannels(*s);
    EXPECT_EQ(s->samples[2 * 16264], 0);  // long decayed
    EXPECT_EQ(s->samples[2 * 16265], 1000);
    EXPECT_EQ(s->leftTrace[16269], 0);
    EXPECT_EQ(s->leftTrace[16270], kUntouched);
    EXPECT_EQ(s->rightTrace[16270], kUntouched);
}

TEST_F(Filters, PartialSumsAreRoundedOneByOne) {
    // A constant only over the frames the first sums reach shows each rounded intermediate.
    struct Case {
        const char* name;
        int16_t ScopeState::*flag;
        int firstFrame, lastFrame;
        int32_t value;
    };
    const Case cases[] = {
        {"LP6 first sum", &ScopeState::filterLP6, 1, 8, 669},
        {"BP2 first sum", &ScopeState::filterBP2, 0, 8, -99},
        {"BP2 second sum", &ScopeState::filterBP2, 0, 15, 524},
        {"BP2 third sum", &ScopeState::filterBP2, 0, 22, 726},
        {"BP2 all sums", &ScopeState::filterBP2, 0, 29, 695},
    };
    for (const Case& c : cases) {
        s = MakeScopeState();
        SetUp();
        SetFrames(c.firstFrame, c.lastFrame, 1000, 0);
        Only(c.flag);
        ExtractChannels(*s);
        EXPECT_EQ(s->leftTrace[0], c.value) << c.name;
        EXPECT_EQ(s->rightTrace[0], 0) << c.name;
    }
}

TEST_F(Filters, LP2RoundsHalvesToEven) {
    s->samples[2 * 3] = 3;
    s->samples[2 * 4] = 4;  // 1.5 + 2 = 3.5 -> 4
    s->samples[2 * 7] = 2;
    s->samples[2 * 8] = 3;  // 1 + 1.5 = 2.5 -> 2
    Only(&ScopeState::filterLP2);
    ExtractChannels(*s);
    EXPECT_EQ(s->leftTrace[3], 4);
    EXPECT_EQ(s->leftTrace[7], 2);
}

TEST_F(Filters, HP2AveragesFramesThreeApartPerChannel) {
    s->samples[2 * 10] = 1000;
    Only(&ScopeState::filterHP2);
    ExtractChannels(*s);
    EXPECT_EQ(s->leftTrace[7], -500);
    EXPECT_EQ(s->leftTrace[8], 0);
    EXPECT_EQ(s->leftTrace[10], 500);
    for (int i = 0; i <= 8180; ++i) ASSERT_EQ(s->rightTrace[i], 0) << i;
}

TEST_F(Filters, AwtDecaysAfterFourFramesAndWritesBack) {
    SetFrames(0, 16399, 1000, 1000);
    Only(&ScopeState::filterAwt);
    ExtractChannels(*s);
    for (int i = 0; i <= 3; ++i) EXPECT_EQ(s->leftTrace[i], 1000) << i;
    EXPECT_EQ(s->leftTrace[4], 929);  // 1.372107 x 1000 - 0.442719 x 1000 = 929.388
    EXPECT_EQ(s->rightTrace[4], 929);

    // Samples are replaced up to frame 8072; the five frames after it show the cleared 0 and
    // keep their raw samples; beyond the filtering range the traces keep their old values.
    EXPECT_EQ(s->samples[2 * 4], 929);
    EXPECT_EQ(s->samples[2 * 8072], s->awtSamples[2 * 8072]);
    EXPECT_NE(s->samples[2 * 8072], 1000);
    EXPECT_EQ(s->samples[2 * 8073], 1000);
    for (int i = 8073; i <= 8077; ++i) {
        EXPECT_EQ(s->leftTrace[i], 0) << i;
        EXPECT_EQ(s->rightTrace[i], 0) << i;
    }
    EXPECT_EQ(s->leftTrace[8078], kUntouched);

    // A redraw of the held buffer weights the already weighted frames again:
    // 0.3 x 929 - 0.3 x 1000 + 929.388 = 908.088.
    ExtractChannels(*s);
    EXPECT_EQ(s->leftTrace[4], 908);
}

TEST_F(Filters, AwtClipsAFullScaleSquare) {
    for (int i = 0; i < 16400; ++i) {
        int16_t v = (i / 20) % 2 ? -32768 : 32767;
        SetFrames(i, i, v, static_cast<int16_t>(-v - 1));
    }
    Only(&ScopeState::filterAwt);
    ExtractChannels(*s);
    double largest = 0;
    for (int i = 2 * 4; i <= 2 * 8077 + 1; ++i)
        largest = std::max(largest, std::abs(s->awtOutput[i]));
    EXPECT_EQ(largest, 16380.0);  // the clip was reached, and never passed
    for (int i = 4; i <= 8077; ++i) {
        ASSERT_LE(std::abs(s->leftTrace[i]), 16380) << i;
        ASSERT_LE(std::abs(s->rightTrace[i]), 16380) << i;
    }
}

TEST_F(Filters, PlainPathWhenNoFilterIsInForce) {
    struct Case {
        const char* name;
        int16_t filterOn;
        int16_t ScopeState::*flag;  // set to 1 when not null
    };
    const Case cases[] = {
        {"never switched on", 0, nullptr},
        {"last filter switched off", 1, nullptr},
        {"flag without filterOn", 0, &ScopeState::filterLP2},
    };
    for (const Case& c : cases) {
        s = MakeScopeState();
        SetUp();
        // A 16384-byte capture after a 32768-byte one: frames 4096 on hold the older tail.
        for (int i = 0; i < 16400; ++i) SetFrames(i, i, static_cast<int16_t>(i % 1000), -3);
        s->filterOn = c.filterOn;
        if (c.flag) (*s).*c.flag = 1;
        ExtractChannels(*s);
        bool same = true;
        for (int i = 0; i <= 8190; ++i)
            same = same && s->leftTrace[i] == i % 1000 && s->rightTrace[i] == -3;
        EXPECT_TRUE(same) << c.name;
        EXPECT_EQ(s->leftTrace[8191], kUntouched) << c.name;
    }
}

TEST_F(Filters, SeveralFlagsRunInOrderEachOverwriting) {
    SetFrames(0, 16399, 1000, 1000);
    s->filterOn = 1;
    s->filterLP2 = 1;
    s->filterHP2 = 1;
    ExtractChannels(*s);
    EXPECT_EQ(s->leftTrace[0], 0);        // HP2 ran after LP2
    EXPECT_EQ(s->leftTrace[8181], 1000);  // beyond HP2's range LP2's output stays
}

}  // namespace
