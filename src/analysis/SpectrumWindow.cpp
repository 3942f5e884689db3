#include "analysis/SpectrumWindow.h"

#include <cctype>
#include <cmath>
#include <span>
#include <string>

#include "core/Names.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The cosine-sum coefficients a[m]; the 4-term Blackman-Harris of 92 dB side lobes and the 5-term
// flat top whose pass band is flat to a few thousandths of a dB.
constexpr double kRectangular[] = {1.0};
constexpr double kHann[] = {0.5, 0.5};
constexpr double kBlackmanHarris[] = {0.35875, 0.48829, 0.14128, 0.01168};
constexpr double kFlatTop[] = {0.21557895, 0.41663158, 0.277263158, 0.083578947, 0.006947368};

std::span<const double> Coefficients(SpectrumWindow w) {
    switch (w) {
        case SpectrumWindow::Rectangular:
            return kRectangular;
        case SpectrumWindow::Hann:
            return kHann;
        case SpectrumWindow::BlackmanHarris:
            return kBlackmanHarris;
        case SpectrumWindow::FlatTop:
            return kFlatTop;
    }
    return kRectangular;
}

// The transform of the rectangular window of n points, at mu bins.
std::complex<double> Dirichlet(size_t n, double mu) {
    double nd = static_cast<double>(n);
    double denominator = std::sin(kPi * mu / nd);
    double magnitude = std::fabs(denominator) < 1e-12 ? nd : std::sin(kPi * mu) / denominator;
    return std::polar(magnitude, -kPi * mu * (nd - 1) / nd);
}

}  // namespace

std::span<const SpectrumWindowNames> SpectrumWindowTable() {
    static constexpr SpectrumWindowNames kNames[] = {
        {SpectrumWindow::BlackmanHarris, "blackman", "BLACkman", "Blackman-Harris", "blackman-harris"},
        {SpectrumWindow::Hann, "hann", "HANN", "Hann", ""},
        {SpectrumWindow::FlatTop, "flattop", "FLATtop", "Flat top", "flat-top"},
        {SpectrumWindow::Rectangular, "rectangular", "RECTangular", "Rectangular", ""},
    };
    return kNames;
}

std::string_view WindowName(SpectrumWindow w) {
    for (const SpectrumWindowNames& n : SpectrumWindowTable())
        if (n.window == w) return n.name;
    return "hann";
}

std::optional<SpectrumWindow> ParseWindowName(std::string_view text) {
    for (const SpectrumWindowNames& n : SpectrumWindowTable())
        if (EqualNoCase(text, n.name) || MnemonicMatches(n.mnemonic, text) ||
            (!n.alias.empty() && EqualNoCase(text, n.alias)))
            return n.window;
    return std::nullopt;
}

void FillWindow(SpectrumWindow w, float* out, size_t n) {
    auto a = Coefficients(w);
    for (size_t t = 0; t < n; ++t) {
        double v = 0;
        double sign = 1;
        for (size_t m = 0; m < a.size(); ++m, sign = -sign)
            v += sign * a[m] *
                 std::cos(2 * kPi * static_cast<double>(m * t) / static_cast<double>(n));
        out[t] = static_cast<float>(v);
    }
}

WindowShape DescribeWindow(SpectrumWindow w) {
    auto a = Coefficients(w);
    // For a periodic cosine sum the sums are exact: mean a[0], mean square a[0]^2 + sum a[m]^2 / 2.
    // (True for any size larger than twice the number of terms.)
    WindowShape shape;
    shape.coherentGain = a[0];
    double square = a[0] * a[0];
    for (size_t m = 1; m < a.size(); ++m) square += a[m] * a[m] / 2;
    shape.noiseGain = square;
    shape.enbwBins = square / (a[0] * a[0]);
    shape.lobeHalfWidth = static_cast<int>(a.size());
    return shape;
}

std::complex<double> WindowTransform(SpectrumWindow w, size_t n, double nu) {
    auto a = Coefficients(w);
    std::complex<double> sum = a[0] * Dirichlet(n, nu);
    double sign = -1;
    for (size_t m = 1; m < a.size(); ++m, sign = -sign) {
        double md = static_cast<double>(m);
        sum += sign * a[m] / 2 * (Dirichlet(n, nu - md) + Dirichlet(n, nu + md));
    }
    return sum;
}

double MainLobeFraction(SpectrumWindow w, size_t n, double offset) {
    WindowShape shape = DescribeWindow(w);
    // Parseval: over all n bins the squared transform sums to n times the window's sum of squares.
    double all = static_cast<double>(n) * static_cast<double>(n) * shape.noiseGain;
    double lobe = 0;
    for (int k = -shape.lobeHalfWidth; k <= shape.lobeHalfWidth; ++k) {
        double nu = k - offset;
        if (std::fabs(nu) >= shape.lobeHalfWidth) continue;
        lobe += std::norm(WindowTransform(w, n, nu));
    }
    return lobe / all;
}
