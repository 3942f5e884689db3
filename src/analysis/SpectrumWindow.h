#pragma once
// The analysis windows of the spectrum analyser: their coefficients, their gains, and their exact
// transform, which the read-outs use to find a tone between bins and to restore the power its
// main lobe leaks. All four are periodic cosine sums, w[t] = sum of (-1)^m a[m] cos(2 pi m t / n).

#include <complex>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

enum class SpectrumWindow { Rectangular, Hann, BlackmanHarris, FlatTop };

// Every name of a window, a row each in the window chooser's order: the settings, the command
// line, the remote commands and the chooser all take them from here.
struct SpectrumWindowNames {
    SpectrumWindow window;
    std::string_view name;      // in settings and on command lines: "blackman"
    std::string_view mnemonic;  // the remote's choice: "BLACkman"
    std::string_view caption;   // the window chooser's: "Blackman-Harris"
    std::string_view alias;     // also read: "blackman-harris"; may be empty
};
std::span<const SpectrumWindowNames> SpectrumWindowTable();

// The window's name in settings and on command lines: "rectangular", "hann", "blackman", "flattop".
std::string_view WindowName(SpectrumWindow w);
// Accepts the names above, their SCPI short forms (RECT, HANN, BLAC, FLAT) and the aliases, any
// case.
std::optional<SpectrumWindow> ParseWindowName(std::string_view text);

struct WindowShape {
    double coherentGain = 1;  // mean of w: a tone's amplitude is scaled by it
    double noiseGain = 1;     // mean of w squared: noise power is scaled by it
    double enbwBins = 1;      // equivalent noise bandwidth in bins: noiseGain / coherentGain^2
    int lobeHalfWidth = 1;    // the main lobe reaches its first zero this many bins from the tone
};

WindowShape DescribeWindow(SpectrumWindow w);
// Fills w[0..n-1].
void FillWindow(SpectrumWindow w, float* out, size_t n);

// The window's transform W(nu) = sum of w[t] e^(-2 pi i nu t / n) at nu bins from the tone, from
// the closed form of a cosine sum (exact for any n, including between bins).
std::complex<double> WindowTransform(SpectrumWindow w, size_t n, double nu);

// Of a tone's power, the fraction the bins of its main lobe hold when the tone sits `offset` bins
// from the bin nearest to it (|offset| <= 0.5); the rest has leaked into the side lobes.
double MainLobeFraction(SpectrumWindow w, size_t n, double offset);
