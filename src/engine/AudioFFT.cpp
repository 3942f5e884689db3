#include "engine/AudioFFT.h"

#include <cmath>

// SSE2 is part of every x86-64 processor; elsewhere (or with QM_FFT_PORTABLE) the butterflies run
// one at a time, with the same result.
#if (defined(__SSE2__) || defined(_M_X64)) && !defined(QM_FFT_PORTABLE)
#include <emmintrin.h>
#define QM_FFT_SSE2 1
#endif

namespace {

constexpr int kFftBits = 14;
static_assert((1 << kFftBits) == kFftSize);

// Module state, built once and reused by every sweep.
int32_t g_bitReversed[kFftSize];
alignas(16) float g_imag[kFftSize];
// The twiddle factors of every pass exactly as the pass's recurrence produces them: the pass of
// half-size h uses entries h to 2h - 1 (entry 0 is unused). Widened copies for the products with
// the double real parts.
alignas(16) float g_twiddleRe[kFftSize];
alignas(16) float g_twiddleIm[kFftSize];
alignas(16) double g_twiddleReWide[kFftSize];
alignas(16) double g_twiddleImWide[kFftSize];
bool g_initialised = false;

// The recurrence runs in single precision from (1, 0) in every block of a pass, so every block
// sees the same sequence: it is run once here instead of once per block and sweep.
void BuildTwiddles() {
    for (int32_t half = 1; half < kFftSize; half *= 2) {
        const int32_t block = 2 * half;
        float delta = static_cast<float>(6.28318530717958 / block);
        float a = static_cast<float>(std::sin(delta * 0.5));
        a = (a + a) * a;
        float b = static_cast<float>(std::sin(static_cast<double>(delta)));
        float wr = 1;
        float wi = 0;
        for (int32_t n = 0; n < half; ++n) {
            g_twiddleRe[half + n] = wr;
            g_twiddleIm[half + n] = wi;
            g_twiddleReWide[half + n] = wr;
            g_twiddleImWide[half + n] = wi;
            float t = wi * b + wr * a;
            wi = wi - (wi * a - wr * b);
            wr = wr - t;
        }
    }
}

// Bit reversal and the first pass at once, in the order of the output so that its writes run
// straight through. The first pass pairs elements j and j + 1 (j even) under the twiddle (1, 0)
// while every imaginary part is +0: tr is the 16-bit value of j + 1 exactly and ti is +0, so each
// of its butterflies is an exact integer sum and difference.
void LoadFirstPass(const SampleArray<int16_t>& input, double* re) {
    for (int32_t j = 0; j < kFftSize; j += 2) {
        const int32_t m = g_bitReversed[j];  // j + 1 holds input[m + 8192]
        const double a = static_cast<double>(input[m]);
        const double b = static_cast<double>(input[m + kFftSize / 2]);
        re[j] = b + a;
        re[j + 1] = a - b;
    }
}

#ifdef QM_FFT_SSE2
// Four elements in registers: the real parts as two pairs of doubles, the imaginary parts as four
// singles.
struct Quad {
    __m128d re0, re1;
    __m128 im;
};

// Elements p to p + 3; p is a multiple of 4.
inline Quad LoadQuad(const double* re, const float* im, int32_t p) {
    return {_mm_loadu_pd(re + p), _mm_loadu_pd(re + p + 2), _mm_load_ps(im + p)};
}

inline void StoreQuad(double* re, float* im, int32_t p, const Quad& v) {
    _mm_storeu_pd(re + p, v.re0);
    _mm_storeu_pd(re + p + 2, v.re1);
    _mm_store_ps(im + p, v.im);
}

// Four twiddle factors, single and widened.
struct Twiddle4 {
    __m128 wr, wi;
    __m128d wr0, wr1, wi0, wi1;
};

// The four twiddles of the pass of half-size h from index n on (a multiple of 4).
inline Twiddle4 LoadTwiddle4(int32_t h, int32_t n) {
    const int32_t t = h + n;
    const __m128 wr = _mm_load_ps(g_twiddleRe + t);
    const __m128 wi = _mm_load_ps(g_twiddleIm + t);
    return {wr,
            wi,
            _mm_load_pd(g_twiddleReWide + t),
            _mm_load_pd(g_twiddleReWide + t + 2),
            _mm_load_pd(g_twiddleImWide + t),
            _mm_load_pd(g_twiddleImWide + t + 2)};
}

// Four butterflies in the lanes, with the operations and roundings of the scalar butterfly:
// the products with im in single precision, the others in double, tr and ti rounded to single.
inline void Butterfly4(Quad& j, Quad& k, const Twiddle4& w) {
    // tr = single(wr x re(k) - single(im(k) x wi))
    const __m128 imWi = _mm_mul_ps(k.im, w.wi);
    const __m128d tr0 =
        _mm_cvtps_pd(_mm_cvtpd_ps(_mm_sub_pd(_mm_mul_pd(w.wr0, k.re0), _mm_cvtps_pd(imWi))));
    const __m128d tr1 = _mm_cvtps_pd(_mm_cvtpd_ps(
        _mm_sub_pd(_mm_mul_pd(w.wr1, k.re1), _mm_cvtps_pd(_mm_movehl_ps(imWi, imWi)))));

    // ti = single(single(im(k) x wr) + wi x re(k))
    const __m128 imWr = _mm_mul_ps(k.im, w.wr);
    const __m128 ti0 = _mm_cvtpd_ps(_mm_add_pd(_mm_cvtps_pd(imWr), _mm_mul_pd(w.wi0, k.re0)));
    const __m128 ti1 =
        _mm_cvtpd_ps(_mm_add_pd(_mm_cvtps_pd(_mm_movehl_ps(imWr, imWr)), _mm_mul_pd(w.wi1, k.re1)));
    const __m128 ti = _mm_movelh_ps(ti0, ti1);

    k.re0 = _mm_sub_pd(j.re0, tr0);
    k.re1 = _mm_sub_pd(j.re1, tr1);
    k.im = _mm_sub_ps(j.im, ti);
    j.re0 = _mm_add_pd(tr0, j.re0);
    j.re1 = _mm_add_pd(tr1, j.re1);
    j.im = _mm_add_ps(j.im, ti);
}

// The pass of half-size 2, two blocks of four at once (the same two twiddles in both). Every
// imaginary part is still +0 here, so they are not read; the pass writes all of them.
void PassOfTwo(double* re, float* im) {
    const __m128 wr = _mm_setr_ps(g_twiddleRe[2], g_twiddleRe[3], g_twiddleRe[2], g_twiddleRe[3]);
    const __m128 wi = _mm_setr_ps(g_twiddleIm[2], g_twiddleIm[3], g_twiddleIm[2], g_twiddleIm[3]);
    const __m128d wrWide = _mm_load_pd(g_twiddleReWide + 2);
    const __m128d wiWide = _mm_load_pd(g_twiddleImWide + 2);
    const Twiddle4 w{wr, wi, wrWide, wrWide, wiWide, wiWide};
    const __m128 zero = _mm_setzero_ps();
    for (int32_t i = 0; i < kFftSize; i += 8) {
        // j: elements i, i + 1, i + 4, i + 5; k: i + 2, i + 3, i + 6, i + 7.
        Quad j{_mm_loadu_pd(re + i), _mm_loadu_pd(re + i + 4), zero};
        Quad k{_mm_loadu_pd(re + i + 2), _mm_loadu_pd(re + i + 6), zero};
        Butterfly4(j, k, w);
        _mm_storeu_pd(re + i, j.re0);
        _mm_storeu_pd(re + i + 2, k.re0);
        _mm_storeu_pd(re + i + 4, j.re1);
        _mm_storeu_pd(re + i + 6, k.re1);
        _mm_store_ps(im + i, _mm_movelh_ps(j.im, k.im));
        _mm_store_ps(im + i + 4, _mm_movehl_ps(k.im, j.im));
    }
}

// A pass of half-size h of at least 4, four neighbouring butterflies at a time.
void Pass(double* re, float* im, int32_t h) {
    for (int32_t i = 0; i < kFftSize; i += 2 * h) {
        for (int32_t n = 0; n < h; n += 4) {
            Quad j = LoadQuad(re, im, i + n);
            Quad k = LoadQuad(re, im, i + n + h);
            Butterfly4(j, k, LoadTwiddle4(h, n));
            StoreQuad(re, im, i + n, j);
            StoreQuad(re, im, i + n + h, k);
        }
    }
}

#else

// One butterfly: the products with im in single precision, the others in double.
inline void Butterfly(double* re, float* im, int32_t j, int32_t k, float wr, float wi) {
    float tr = static_cast<float>(wr * re[k] - im[k] * wi);
    float ti = static_cast<float>(im[k] * wr + wi * re[k]);
    re[k] = re[j] - tr;
    im[k] = im[j] - ti;
    re[j] = tr + re[j];
    im[j] = im[j] + ti;
}

#endif

}  // namespace

void InitFFT() {
    for (int32_t i = 0; i < kFftSize; ++i) g_bitReversed[i] = ReverseBits(i, kFftBits);
    BuildTwiddles();
    g_initialised = true;
}

int32_t ReverseBits(int32_t value, uint8_t count) {
    // Unsigned, so a count beyond 31 wraps instead of overflowing.
    uint32_t result = 0;
    for (int n = 0; n < count; ++n) {
        result = result * 2 + static_cast<uint32_t>(value & 1);
        value /= 2;
    }
    return static_cast<int32_t>(result);
}

// An in-place radix-2 decimation in time with single-precision twiddles and butterfly products
// and double real parts, as the instrument always computed them, so that the chosen bin does not
// move. The butterflies of one pass are independent of each other, so taking them four at a time
// changes no bit of the result.
void RunFFT(const SampleArray<int16_t>& input, SampleArray<double>& output) {
    // Tables of zeros would fold every input into bin 0.
    if (!g_initialised) InitFFT();

    double* re = output.data();
    float* im = g_imag;
    LoadFirstPass(input, re);
#ifdef QM_FFT_SSE2
    PassOfTwo(re, im);
    for (int32_t h = 4; h < kFftSize; h *= 2) Pass(re, im, h);
#else
    for (int32_t i = 0; i < kFftSize; ++i) im[i] = 0;
    for (int32_t h = 2; h < kFftSize; h *= 2)
        for (int32_t i = 0; i < kFftSize; i += 2 * h)
            for (int32_t n = 0; n < h; ++n)
                Butterfly(re, im, i + n, i + n + h, g_twiddleRe[h + n], g_twiddleIm[h + n]);
#endif
}

void FillFftWindow(ScopeState& s) {
    // 6.28318 and 0.54 as the read-outs were always calibrated, not 2 pi and a Hamming 0.46.
    for (int32_t i = 1; i <= kFftSize; ++i)
        s.fftWindow[i] = static_cast<float>(0.54 - 0.54 * std::cos(6.28318 * i / 16384));
}
