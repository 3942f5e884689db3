#include "generator/BandLimit.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace bandlimit {
namespace {

constexpr int kOversample = 512;  // table points per sample
constexpr int kPoints = 2 * kHalf * kOversample + 1;
constexpr double kKaiserBeta = 11.2;  // about 110 dB of stopband

double BesselI0(double x) {
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 50; ++k) {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
        if (term < sum * 1e-17) break;
    }
    return sum;
}

// The windowed sinc, t in samples.
double Kernel(double t) {
    const double x = 2.0 * kCutoff * t;
    const double sinc = x == 0.0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
    const double r = t / kHalf;
    const double w = r * r >= 1.0 ? 0.0 : BesselI0(kKaiserBeta * std::sqrt(1.0 - r * r));
    return 2.0 * kCutoff * sinc * w;
}

// The band-limited step and ramp themselves, which have no jump or kink, so that interpolating
// between table points stays exact; the bare step and ramp are taken off after the lookup.
struct Tables {
    std::vector<double> step, ramp;
    Tables() : step(kPoints), ramp(kPoints) {
        // Running integrals by Simpson's rule; the step also at the half points, for the ramp.
        const double dt = 1.0 / kOversample;
        std::vector<double> half(kPoints);  // the step at t + dt / 2
        double s = 0.0;
        for (int j = 0; j < kPoints; ++j) {
            const double t = -kHalf + j * dt;
            step[j] = s;
            if (j + 1 == kPoints) break;
            const double h = dt / 2;
            half[j] = s + h / 6.0 * (Kernel(t) + 4.0 * Kernel(t + h / 2) + Kernel(t + h));
            s = half[j] + h / 6.0 * (Kernel(t + h) + 4.0 * Kernel(t + 1.5 * h) + Kernel(t + dt));
        }
        const double total = s;  // the kernel's gain at 0 Hz, made exactly 1
        double r = 0.0;
        for (int j = 0; j < kPoints; ++j) {
            step[j] /= total;
            if (j + 1 < kPoints) half[j] /= total;
        }
        for (int j = 0; j < kPoints; ++j) {
            ramp[j] = r;
            if (j + 1 < kPoints) r += dt / 6.0 * (step[j] + 4.0 * half[j] + step[j + 1]);
        }
    }
};

const Tables& TheTables() {
    static const Tables tables;
    return tables;
}

double Lookup(const std::vector<double>& table, double t) {
    double x = (t + kHalf) * kOversample;
    if (x <= 0.0) return table.front();
    if (x >= kPoints - 1) return table.back();
    const int i = static_cast<int>(x);
    const double f = x - i;
    return table[i] + f * (table[i + 1] - table[i]);
}

}  // namespace

double StepResidual(double t) {
    return Lookup(TheTables().step, t) - (t >= 0.0 ? 1.0 : 0.0);
}
double RampResidual(double t) {
    return Lookup(TheTables().ramp, t) - (t > 0.0 ? t : 0.0);
}
void Prepare() {
    TheTables();
}

}  // namespace bandlimit
