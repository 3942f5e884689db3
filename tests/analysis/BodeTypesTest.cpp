#include "analysis/BodeTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <numbers>
#include <optional>

#include "analysis/BodeRig.h"
#include "core/NumberStyle.h"

namespace {

std::vector<BodePoint> Sample(double start, double stop, int perDecade,
                              std::complex<double> (*h)(double)) {
    std::vector<BodePoint> out;
    for (double f : BodeFrequencies(start, stop, perDecade)) {
        const auto v = h(f);
        out.push_back({f, 20.0 * std::log10(std::abs(v)), std::arg(v) * 180.0 / std::numbers::pi});
    }
    return out;
}

// A second-order band-pass around 1 kHz with Q = 2: half-power points at f0·(√(1+1/4Q²) ∓ 1/2Q).
std::complex<double> BandPass(double f) {
    const std::complex<double> s(0.0, f / 1000.0);
    return (s / 2.0) / (s * s + s / 2.0 + 1.0);
}

// Three first-order sections: the phase passes -180° at √3 times the corner.
std::complex<double> ThreePoles(double f) {
    const std::complex<double> p = 1.0 / (1.0 + std::complex<double>(0.0, f / 1000.0));
    return p * p * p;
}

TEST(BodeFrequencies, LogSpacedWithBothEnds) {
    const auto f = BodeFrequencies(20.0, 20000.0, 10);
    ASSERT_EQ(f.size(), 31u);
    EXPECT_DOUBLE_EQ(f.front(), 20.0);
    EXPECT_DOUBLE_EQ(f.back(), 20000.0);
    EXPECT_NEAR(f[10], 200.0, 1e-9);
    for (size_t i = 1; i < f.size(); ++i) EXPECT_NEAR(f[i] / f[i - 1], std::pow(10.0, 0.1), 1e-12);
    // Not a whole number of decades: no step wider than a tenth of a decade.
    const auto g = BodeFrequencies(50.0, 15000.0, 10);
    EXPECT_EQ(g.size(), 26u);  // 2.477 decades: 25 steps
    EXPECT_DOUBLE_EQ(g.back(), 15000.0);
    for (size_t i = 1; i < g.size(); ++i) EXPECT_LE(g[i] / g[i - 1], std::pow(10.0, 0.1) + 1e-12);
    EXPECT_EQ(BodeFrequencies(1000.0, 1001.0, 1).size(), 2u);
    EXPECT_TRUE(BodeFrequencies(100.0, 100.0, 10).empty());
}

TEST(BodeSettings, RangesAreChecked) {
    EXPECT_EQ(CheckBodeSettings({}), "");
    BodeSettings bad[6];
    bad[0].startHz = 0.5;
    bad[1].stopHz = 22000;
    bad[2].startHz = 5000, bad[2].stopHz = 4000;
    bad[3].pointsPerDecade = 0;
    bad[4].levelDbfs = 0.5;
    bad[5].averages = 17;
    for (const auto& s : bad) EXPECT_NE(CheckBodeSettings(s), "");
}

TEST(BodeMarkers, HalfPowerOfTheRcNetworkAtTenPointsPerDecade) {
    const auto pts = Sample(20, 20000, 10, RcLowPassModel::Response);
    const auto hp = FindHalfPower(pts);
    ASSERT_TRUE(hp);
    // 3.0103 dB below the gain at 20 Hz, which is itself a little below 0 dB.
    EXPECT_DOUBLE_EQ(hp->referenceGainDb, pts.front().gainDb);
    ASSERT_TRUE(hp->upperHz);
    EXPECT_NEAR(*hp->upperHz, 1000.0, 1.0);
    const double at = 20.0 * std::log10(std::abs(RcLowPassModel::Response(*hp->upperHz)));
    EXPECT_NEAR(at, hp->referenceGainDb - kHalfPowerDb, 1e-3);
    EXPECT_FALSE(hp->lowerHz);
    // The phase is -45° at the corner.
    const auto c = FindPhaseCrossings(pts, -45.0);
    ASSERT_EQ(c.size(), 1u);
    EXPECT_NEAR(c[0], 1000.0, 0.5);
}

TEST(BodeMarkers, HalfPowerBothSidesOfABandPassFromAUserFrequency) {
    const auto pts = Sample(20, 20000, 10, BandPass);
    const auto hp = FindHalfPower(pts, 1000.0);
    ASSERT_TRUE(hp && hp->lowerHz && hp->upperHz);
    EXPECT_NEAR(hp->referenceGainDb, 0.0, 0.1);  // interpolated between the points around 1 kHz
    const double lower = 1000.0 * (std::sqrt(1.0 + 1.0 / 16.0) - 0.25);
    const double upper = 1000.0 * (std::sqrt(1.0 + 1.0 / 16.0) + 0.25);
    // The reference is read from the points, a little below the true peak.
    EXPECT_NEAR(*hp->lowerHz / lower, 1.0, 0.01);
    EXPECT_NEAR(*hp->upperHz / upper, 1.0, 0.01);
    EXPECT_EQ(HalfPowerLabel(*hp), "−3.01 dB re 1.00000 kHz " + LevelText(hp->referenceGainDb, "dB"));
}

TEST(BodeMarkers, HalfPowerByDefaultFromTheSweepsMaximumGain) {
    // Swept from far down a skirt (a band-pass, a high-pass from 10 Hz, a low-pass seen only above
    // its corner), the start frequency is no reference: the pass band's maximum is.
    struct Case {
        const char* what;
        double start, stop;
        std::complex<double> (*h)(double);
        std::optional<double> lower, upper;
    } cases[] = {
        {"band-pass", 20, 20000, BandPass, 1000.0 * (std::sqrt(1.0 + 1.0 / 16.0) - 0.25),
         1000.0 * (std::sqrt(1.0 + 1.0 / 16.0) + 0.25)},
        {"high-pass", 10, 10000,
         [](double f) {
             const std::complex<double> s(0.0, f / 100.0);
             return s / (1.0 + s);
         },
         100.0, std::nullopt},
        {"low-pass from 5 kHz", 5000, 10000, RcLowPassModel::Response, std::nullopt, 7100.0},
    };
    for (const Case& c : cases) {
        const auto pts = Sample(c.start, c.stop, 10, c.h);
        double max = -1e9;
        for (const auto& p : pts) max = std::max(max, p.gainDb);
        const auto hp = FindHalfPower(pts);
        ASSERT_TRUE(hp) << c.what;
        EXPECT_DOUBLE_EQ(hp->referenceGainDb, max) << c.what;
        ASSERT_EQ(hp->lowerHz.has_value(), c.lower.has_value()) << c.what;
        ASSERT_EQ(hp->upperHz.has_value(), c.upper.has_value()) << c.what;
        // Where the true curve lies 3.0103 dB below the reference (within what a cubic through
        // 10 points a decade gives on the band-pass's steep skirts).
        for (const auto f : {hp->lowerHz, hp->upperHz}) {
            if (f) {
                EXPECT_NEAR(20.0 * std::log10(std::abs(c.h(*f))), max - kHalfPowerDb, 0.05)
                    << c.what << " at " << *f;
            }
        }
        if (c.lower) {
            EXPECT_NEAR(*hp->lowerHz / *c.lower, 1.0, 0.01) << c.what;
        }
    }
    // The label says what the marker is relative to.
    const auto low = FindHalfPower(Sample(5000, 10000, 10, RcLowPassModel::Response));
    ASSERT_TRUE(low);
    ASSERT_LT(low->referenceGainDb, -0.005);
    EXPECT_EQ(HalfPowerLabel(*low), "−3.01 dB re max " + LevelText(low->referenceGainDb, "dB"));
    EXPECT_EQ(LevelText(low->referenceGainDb, "dB").rfind("−", 0), 0u);
}

TEST(BodeMarkers, PhaseCrossingsOnTheUnwrappedPhase) {
    const auto pts = Sample(20, 20000, 10, ThreePoles);
    // The wrapped phase jumps from -180 to +180; unwrapped it runs on to near -270°.
    const auto un = UnwrappedPhase(pts);
    EXPECT_LT(un.back(), -250.0);
    for (size_t i = 1; i < un.size(); ++i) EXPECT_LE(un[i], un[i - 1]);
    const auto c180 = FindPhaseCrossings(pts, -180.0);
    ASSERT_EQ(c180.size(), 1u);
    EXPECT_NEAR(c180[0], 1000.0 * std::sqrt(3.0), 5.0);
    EXPECT_TRUE(FindPhaseCrossings(pts, 10.0).empty());
}

TEST(BodeMarkers, InterpolatedResponseOnLogFrequency) {
    const std::vector<BodePoint> pts{{100, 0, 170}, {1000, -20, -170}};
    const auto mid = InterpolateResponse(pts, std::sqrt(100.0 * 1000.0));
    ASSERT_TRUE(mid);
    EXPECT_NEAR(mid->gainDb, -10.0, 1e-9);
    EXPECT_NEAR(mid->phaseDeg, 180.0, 1e-9);  // through +180, not back through 0
    EXPECT_NEAR(InterpolateResponse(pts, 10.0)->gainDb, 0.0, 1e-12);
    EXPECT_NEAR(InterpolateResponse(pts, 1e5)->phaseDeg, 190.0, 1e-9);
    EXPECT_FALSE(InterpolateResponse({}, 100.0));
    EXPECT_FALSE(FindHalfPower({{100, 0, 0}}));
}

}  // namespace
