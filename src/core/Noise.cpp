/*
 * Draws Gaussian values by the Box-Muller method, two per pair of uniforms with the second kept in
 * spare_ for the next call, redrawing any beyond the cut; CutGaussianRms gives the RMS that cut
 * leaves.
 */
#include "core/Noise.h"

#include <cmath>
#include <numbers>

double NoiseSource::Gaussian(double limit) {
    for (;;) {
        double g;
        if (haveSpare_) {
            g = spare_;
            haveSpare_ = false;
        } else {
            // Box-Muller: two at a time.
            const double u1 = 1.0 - Uniform();  // (0, 1]
            const double u2 = Uniform();
            const double r = std::sqrt(-2.0 * std::log(u1));
            g = r * std::cos(2.0 * std::numbers::pi * u2);
            spare_ = r * std::sin(2.0 * std::numbers::pi * u2);
            haveSpare_ = true;
        }
        // A rejected value is dropped whole, so the next pass uses the spare first, then a fresh
        // pair.
        if (std::fabs(g) <= limit) return g;
    }
}

double CutGaussianRms(double limit) {
    const double density = std::exp(-0.5 * limit * limit) / std::sqrt(2.0 * std::numbers::pi);
    const double inside = std::erf(limit / std::numbers::sqrt2);
    // The variance of a unit Gaussian cut at ±limit is 1 − 2·limit·φ(limit)/erf(limit/√2); at
    // limit 3 that is about 0.9733, an RMS of about 0.9866.
    return std::sqrt(1.0 - 2.0 * limit * density / inside);
}
