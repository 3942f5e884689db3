// The network analyzer's streams on the program's devices: the output's timing from both
// devices' stamps, and the input that switches the capture for a sweep and puts it back.

#include "analysis/BodeStreams.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/FakeSoundOutput.h"

namespace {

class StampedOutput : public FakeSoundOutput {
  public:
    std::optional<StreamStamp> Stamp() const override { return stamp; }
    std::optional<StreamStamp> stamp;
};

TEST(BodeSoundOutputTest, TimingComesFromBothStampsCountedFromTheSweepsFirstFrame) {
    StampedOutput sound;
    BodeSoundOutput out(sound);
    std::optional<StreamStamp> in;
    out.inputStamp = [&] { return in; };
    std::string error;
    ASSERT_TRUE(out.Begin(error)) << error;
    EXPECT_FALSE(out.ReportedTiming()) << "no stamps yet";
    // The output's frame 100 is heard at t = 1 s; the input's frame 5000 was picked up 10 ms
    // before that: the output's frame 100 comes in 441 frames after the input's 5000.
    sound.stamp = StreamStamp{100, 1'000'000'000, 3'000'000};
    in = StreamStamp{5000, 990'000'000, 2'000'000};
    const auto t = out.ReportedTiming();
    ASSERT_TRUE(t);
    // Frame 0 of the sweep follows the silence laid ahead of it.
    const int64_t expected = 5000 + 441 - 100 + static_cast<int64_t>(BodeSoundOutput::kLeadFrames);
    EXPECT_EQ(t->offset, expected);
    EXPECT_EQ(t->latencyFrames, 221);  // 5 ms at 44100 Hz, rounded
    out.End();
    EXPECT_FALSE(out.ReportedTiming()) << "a stopped output reports nothing";
}

// A capture with two inputs; the sweep may switch it and must put it back as it was.
struct FakeCapture {
    bool running = false;
    int choice = 0;  // index into the listing
    int starts = 0, stops = 0;
    InputListing listing{{"Mic", "Line"}, {"mic", "line"}};
    BodeStreamInput::Capture Hooks() {
        return {.running = [this] { return running; },
                .start = [this] { running = true, ++starts; },
                .stop = [this] { running = false, ++stops; },
                .list = [this] { return listing; },
                .currentKey = [this](const InputListing& l) { return l.keys[choice]; },
                .save =
                    [this] {
                        return BodeStreamInput::Choice{choice, ""};
                    },
                .restore = [this](const BodeStreamInput::Choice& c) { choice = c.deviceId; },
                .choose = [this](const InputListing&, size_t i) { choice = int(i); }};
    }
};

BodeStreamInput::Stream NoStream() {
    return {.written = [] { return uint64_t{0}; },
            .read = [](uint64_t, size_t, int16_t*) { return false; },
            .stamp = {}};
}

TEST(BodeStreamInputTest, SwitchesTheCaptureForTheSweepAndPutsItBackAsItWas) {
    struct Case {
        bool runningBefore;
        std::string device;
        int choiceDuring;
    } cases[] = {
        {true, "line", 1},   // switched while running: stopped, switched, back on Mic running
        {false, "line", 1},  // switched while stopped: stays stopped afterwards
        {false, "", 0},      // the capture's own input: started for the sweep, stopped after
        {true, "mic", 0},    // already the chosen one: left running, never restarted
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device + (c.runningBefore ? " running" : " stopped"));
        FakeCapture capture;
        capture.running = c.runningBefore;
        BodeStreamInput in(NoStream(), capture.Hooks());
        in.device = c.device;
        std::string error;
        ASSERT_TRUE(in.Begin(error)) << error;
        EXPECT_TRUE(capture.running);
        EXPECT_EQ(capture.choice, c.choiceDuring);
        in.End();
        EXPECT_EQ(capture.choice, 0);
        EXPECT_EQ(capture.running, c.runningBefore);
        if (c.device == "mic") {
            EXPECT_EQ(capture.starts + capture.stops, 0);
        }
    }
}

TEST(BodeStreamInputTest, AnInputThatIsGoneOrDoesNotStartLeavesTheCaptureAsItWas) {
    FakeCapture capture;
    capture.running = true;
    BodeStreamInput in(NoStream(), capture.Hooks());
    in.device = "usb";
    std::string error;
    EXPECT_FALSE(in.Begin(error));
    EXPECT_NE(error.find("not there"), std::string::npos) << error;
    EXPECT_TRUE(capture.running);
    EXPECT_EQ(capture.stops, 0);

    // The chosen input does not start: the capture goes back to its own, running again.
    auto hooks = capture.Hooks();
    hooks.start = [&] { capture.running = capture.choice == 0; };
    BodeStreamInput dead(NoStream(), hooks);
    dead.device = "line";
    EXPECT_FALSE(dead.Begin(error));
    EXPECT_EQ(error, "The input does not start.");
    EXPECT_EQ(capture.choice, 0);
    EXPECT_TRUE(capture.running);
}

}  // namespace
