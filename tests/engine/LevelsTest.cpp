/*
 * Checks UpdateLevelReadouts, which turns the four peak fields and a reference per channel into
 * level texts (Text9 left, Text12 right), levels, a unit divisor and V/div captions. The fixture
 * starts each test from references 1, gains 1, an 8 ohm load and divisor 1000, and Peaks writes
 * the peaks the call reads.
 */
#include "engine/Levels.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class Levels : public ::testing::Test {
  protected:
    void SetUp() override {
        s->refLeft = 1.0f;
        s->refRight = 1.0f;
        s->loadOhms = 8.0f;
        s->gainLeft = 1.0f;
        s->gainRight = 1.0f;
        // Starting at 1000 lets a case expecting divisor 1 show that the call reset it.
        s->levelUnitDivisor = 1000.0;
    }
    void Peaks(int32_t maxLeft, int32_t minLeft, int32_t maxRight, int32_t minRight) {
        s->peakMaxLeft = maxLeft;
        s->peakMinLeft = minLeft;
        s->peakMaxRight = maxRight;
        s->peakMinRight = minRight;
    }
    std::unique_ptr<ScopeState> s = MakeScopeState();
    PanelView panel;
};

TEST_F(Levels, ReadoutsInEachFormat) {
    struct Case {
        const char* name;
        float ref;
        int32_t peakMax, peakMin;
        int16_t format;
        const char* text;
        double divisor;
    };
    // Worked values: 32767 − (−32768) = 65535 peak to peak gives 20·log10(65535) ≈ 96.329 against
    // reference 1; 1000 against 2000 gives 20·log10(0.5) ≈ −6.020, 500 mV, or 0.5² / 8 = 0.03125
    // W, shown as 0.0312. 1010/1000 is +0.086 dB and snaps to 0; 1012/1000 is +0.104 dB and does
    // not.
    const Case cases[] = {
        {"full scale", 1, 32767, -32768, 0, "96.329", 1},
        {"pp 32768", 1, 16384, -16384, 0, "90.308", 1},
        {"half the reference, dBr", 2000, 500, -500, 0, "-6.020", 1},
        {"half the reference, mV", 2000, 500, -500, 1, "500", 1000},
        {"half the reference, Watts", 2000, 500, -500, 2, "0.0312", 1},
        {"unknown format acts as Watts", 2000, 500, -500, 7, "0.0312", 1},
        {"+0.086 dB snaps to 0", 1000, 1010, 0, 0, "0", 1},
        {"+0.104 dB does not", 1000, 1012, 0, 0, "0.1036", 1},
        {"the snap shows only in dBr", 1000, 1010, 0, 1, "1010", 1000},
    };
    for (const Case& c : cases) {
        // A fresh state and SetUp per case, since the call changes levels and the divisor and one
        // case must not feed the next.
        s = MakeScopeState();
        SetUp();
        s->refLeft = s->refRight = c.ref;
        s->levelFormat = c.format;
        Peaks(c.peakMax, c.peakMin, c.peakMax, c.peakMin);
        UpdateLevelReadouts(*s, panel);
        EXPECT_EQ(panel.Text9.text, c.text) << c.name;
        EXPECT_EQ(panel.Text12.text, c.text) << c.name;
        EXPECT_EQ(s->levelLeft, s->levelRight) << c.name;
        EXPECT_EQ(s->levelUnitDivisor, c.divisor) << c.name;
    }
}

// Capture makes each channel's own peak to peak its reference, 1200 − (−800) = 2000 and 300 −
// (−100) = 400, clears refCapture and reads against it in the same call: 0 dB, 1000 mV, 1² / 8 =
// 0.125 W.
TEST_F(Levels, ReferenceCaptureReadsZeroOnTheSameSweep) {
    struct Case {
        int16_t format;
        const char* text;
    };
    const Case cases[] = {{0, "0"}, {1, "1000"}, {2, "0.125"}};
    for (const Case& c : cases) {
        s = MakeScopeState();
        SetUp();
        s->levelFormat = c.format;
        s->refCapture = 1;
        Peaks(1200, -800, 300, -100);
        UpdateLevelReadouts(*s, panel);
        EXPECT_EQ(s->refCapture, 0);
        EXPECT_EQ(s->refLeft, 2000.0f);
        EXPECT_EQ(s->refRight, 400.0f);
        EXPECT_EQ(panel.Text9.text, c.text) << c.format;
        EXPECT_EQ(panel.Text12.text, c.text) << c.format;
    }
}

// The right channel's peaks are all zero, so its captured reference is 1 and its text and level
// keep their earlier values.
TEST_F(Levels, SilentChannelKeepsItsReadoutAndCapturesReferenceOne) {
    panel.Text12.text = "-3.5";
    s->levelRight = -3.5;
    s->levelFormat = 1;
    s->refCapture = 1;
    Peaks(1000, -1000, 0, 0);
    UpdateLevelReadouts(*s, panel);
    EXPECT_EQ(s->refRight, 1.0f);
    EXPECT_EQ(s->refLeft, 2000.0f);
    EXPECT_EQ(panel.Text12.text, "-3.5");
    EXPECT_EQ(s->levelRight, -3.5);
    EXPECT_EQ(panel.Text9.text, "1000");

    // The divisor follows only a channel that was measured.
    s->levelFormat = 0;
    Peaks(0, 0, 0, 0);
    UpdateLevelReadouts(*s, panel);
    EXPECT_EQ(s->levelUnitDivisor, 1000.0);
}

TEST_F(Levels, ZeroReferenceCountsAsOne) {
    s->refLeft = 0;
    s->refRight = 0;
    Peaks(32767, -32768, 0, 0);
    UpdateLevelReadouts(*s, panel);
    EXPECT_EQ(s->refLeft, 1.0f);
    EXPECT_EQ(s->refRight, 1.0f);
    EXPECT_EQ(panel.Text9.text, "96.329");
}

// 4633.5 is divided by reference times gain: 1000 × 2 = 2000 on the left gives 2.31675, shown as
// 2.3168; 3 × 1 on the right gives 1544.5.
TEST_F(Levels, VoltsPerDivisionCaptionsFollowTheReference) {
    s->refSet = 1;
    s->refLeft = 1000;
    s->refRight = 3;
    s->gainLeft = 2;
    Peaks(10, -10, 10, -10);
    UpdateLevelReadouts(*s, panel);
    EXPECT_TRUE(panel.lblVscaleL.visible);
    EXPECT_TRUE(panel.lblVscaleR.visible);
    EXPECT_EQ(panel.lblVscaleL.text, "2.3168 V/div");  // 4633.5 / 2000 = 2.31675
    EXPECT_EQ(panel.lblVscaleR.text, "1544.5 V/div");

    // A zero product leaves both texts as they were, still shown.
    s->gainRight = 0;
    s->gainLeft = 1;
    UpdateLevelReadouts(*s, panel);
    EXPECT_EQ(panel.lblVscaleL.text, "2.3168 V/div");
    EXPECT_TRUE(panel.lblVscaleL.visible);

    // Cleared or never set: hidden.
    for (std::optional<int16_t> refSet : {std::optional<int16_t>(0), std::optional<int16_t>()}) {
        s->refSet = refSet;
        UpdateLevelReadouts(*s, panel);
        EXPECT_FALSE(panel.lblVscaleL.visible);
        EXPECT_FALSE(panel.lblVscaleR.visible);
    }
}

}  // namespace
