// The network analyzer's output is the generator's, borrowed for a sweep with a long buffer: the
// generator is quiet meanwhile and afterwards plays again on its own device with its own short
// buffer, or says why it cannot.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/instruments/bode/BodeBench.h"
#include "app/instruments/generator/GeneratorHost.h"
#include "support/FakeMessageBox.h"
#include "support/FakeSoundOutput.h"

namespace {

struct BorrowedGeneratorOutputTest : ::testing::Test {
    ConfStore conf;
    FakeMessageBox messages;
    FakeSoundOutput* fake = new FakeSoundOutput;
    GeneratorHost generator{conf, messages, std::unique_ptr<SoundOutput>(fake)};
    std::vector<std::string> complaints;
    BorrowedGeneratorOutput out{generator,
                                [this](const std::string& why) { complaints.push_back(why); }};
    OutputRing ring;
};

TEST_F(BorrowedGeneratorOutputTest, PlaysWithALongBufferAndGivesTheGeneratorItsOwnBack) {
    ASSERT_FALSE(generator.SetDevice("Speakers"));
    ASSERT_FALSE(generator.SetOutput(true));
    ASSERT_TRUE(out.Play("QM-7104 RC test network", ring));
    EXPECT_TRUE(generator.OutputLent());
    EXPECT_FALSE(generator.Playing());
    EXPECT_EQ(fake->ring, &ring);
    EXPECT_EQ(fake->playedBufferMs.back(), BorrowedGeneratorOutput::kBufferMs);
    fake->underruns = 3;
    EXPECT_EQ(out.Underruns(), 3u);
    fake->lost = true;
    EXPECT_TRUE(out.Lost());
    fake->lost = false;

    out.Stop();
    EXPECT_FALSE(generator.OutputLent());
    EXPECT_TRUE(generator.Playing());
    EXPECT_EQ(fake->played.back(), "Speakers");
    EXPECT_EQ(fake->playedBufferMs.back(), 0);  // the generator's short buffer again
    EXPECT_NE(fake->ring, &ring);
    EXPECT_EQ(out.Underruns(), 0u);
    EXPECT_TRUE(complaints.empty());
}

TEST_F(BorrowedGeneratorOutputTest, ADeviceThatDoesNotOpenOrComeBackIsSaid) {
    // Not lent when the sweep's device does not open; the buffer is the short one again.
    fake->opens = false;
    EXPECT_FALSE(out.Play("Gone", ring));
    EXPECT_FALSE(generator.OutputLent());
    EXPECT_EQ(fake->bufferMs, 0);

    // The generator played before, and its device refuses after the sweep: it says so.
    fake->opens = true;
    ASSERT_FALSE(generator.SetOutput(true));
    ASSERT_TRUE(out.Play("QM-7104 loopback", ring));
    fake->opens = false;
    out.Stop();
    EXPECT_FALSE(generator.Playing());
    ASSERT_EQ(complaints.size(), 1u);
    EXPECT_NE(complaints[0].find("could not play again"), std::string::npos);
}

}  // namespace
