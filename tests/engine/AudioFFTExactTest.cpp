// The fast transform against the transform as first written: every real part equal bit for bit,
// since the frequency read-out picks its bin by comparing them.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <random>

#include "engine/AudioFFT.h"
#include "support/ReferenceFFT.h"

namespace {

// Fills the sample array with fourteen generated signals, runs RunFFT and ReferenceRunFFT on each,
// and compares every output bin as a raw 64-bit pattern, so a difference in the last bit or in the
// sign of a zero fails. InitFFT is called once before the loop. Both outputs are preset to -1, so
// a bin written by only one transform shows up. Each input reports at most three differing bins,
// while the count covers all of them.
constexpr double kPi = 3.14159265358979323846;

struct Input {
    const char* name;
    std::function<int16_t(int n)> sample;
};

// Samples a sine at 44100 frames per second and rounds to the nearest integer; the amplitudes used
// here, up to 20000 (21600 after the window below), stay inside int16_t.
int16_t Tone(int n, double hz, double amplitude, double phase = 0) {
    return static_cast<int16_t>(
        std::lround(amplitude * std::sin(2 * kPi * hz * n / 44100 + phase)));
}

TEST(AudioFFT, FastTransformEqualsTheReferenceBitForBit) {
    // A fixed seed keeps both noise inputs the same from run to run.
    std::mt19937 random(7104);
    std::uniform_int_distribution<int> fullRange(-32768, 32767);
    std::normal_distribution<double> hiss(0.0, 300.0);
    auto noise = [&](int) { return static_cast<int16_t>(fullRange(random)); };
    auto quietNoise = [&](int) {
        // The normal hiss, with deviation 300, is clamped to the int16_t range before the cast, so
        // a rare large draw cannot wrap.
        return static_cast<int16_t>(std::clamp(std::lround(hiss(random)), -32768L, 32767L));
    };
    const Input inputs[] = {
        {"silence", [](int) { return int16_t{0}; }},
        {"1 kHz", [](int n) { return Tone(n, 1000, 10000); }},
        {"1 kHz, other phase", [](int n) { return Tone(n, 1000, 10000, 2.0); }},
        {"150 Hz, small", [](int n) { return Tone(n, 150, 40); }},
        {"19 kHz", [](int n) { return Tone(n, 19000, 20000); }},
        {"two tones", [](int n) { return Tone(n, 440, 9000) + Tone(n, 3000, 4000); }},
        {"noise, full range", noise},
        {"noise, quiet", quietNoise},
        {"full-scale square", [](int n) { return int16_t((n / 50) % 2 ? -32768 : 32767); }},
        {"full scale negative", [](int) { return int16_t{-32768}; }},
        {"full scale positive", [](int) { return int16_t{32767}; }},
        {"impulse", [](int n) { return int16_t(n == 1 ? 32767 : 0); }},
        {"alternating", [](int n) { return int16_t(n % 2 ? -32768 : 32767); }},
        // As the frequency stage feeds it: frames 1 to 8160 windowed, the rest zero.
        {"windowed tone",
         [](int n) {
             if (n < 1 || n > 8160) return int16_t{0};
             // The weight runs from 0 up to 1.08 at frame 4096 and back down over 8192 frames, so
             // the product, at most 21600, still fits in int16_t.
             double w = 0.54 - 0.54 * std::cos(6.28318 * 2 * n / 16384);
             return static_cast<int16_t>(std::lround(Tone(n, 1000, 20000) * w));
         }},
    };

    InitFFT();
    auto input = std::make_unique<SampleArray<int16_t>>();
    auto fast = std::make_unique<SampleArray<double>>();
    auto reference = std::make_unique<SampleArray<double>>();
    // Static, so this kFftSize float scratch array for the reference lives outside the stack
    // frame.
    static float imag[kFftSize];
    for (const Input& in : inputs) {
        for (int n = 0; n < kSampleArraySize; ++n) (*input)[n] = in.sample(n);
        fast->fill(-1);
        reference->fill(-1);
        RunFFT(*input, *fast);
        ReferenceRunFFT(*input, *reference, imag);
        int differing = 0;
        for (int k = 0; k < kSampleArraySize; ++k) {
            // Copying the doubles into integers compares bits: +0.0 and -0.0 count as different,
            // where == would call them equal.
            uint64_t a, b;
            std::memcpy(&a, &(*fast)[k], sizeof a);
            std::memcpy(&b, &(*reference)[k], sizeof b);
            if (a != b && ++differing <= 3)
                ADD_FAILURE() << in.name << ": bin " << k << " " << (*fast)[k]
                              << " != " << (*reference)[k];
        }
        EXPECT_EQ(differing, 0) << in.name;
    }
}

}  // namespace
