// The sweep against its real-time budget: one buffer's worth of audio is 92.9 ms (16384 bytes)
// or 185.8 ms (32768 bytes); budget_pct is the share of it one sweep takes, in CPU time (the
// machine may be shared; the wall-clock time is in the Time column).

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>

#include "engine/AudioFFT.h"
#include "engine/Sweep.h"
#include "panel/Startup.h"
#include "platform/qt/QtSurface.h"
#include "support/ReferenceFFT.h"

namespace {

double BudgetSeconds(int32_t bufferBytes) {
    return bufferBytes / 4.0 / 44100.0;
}

void SetBudgetCounter(benchmark::State& state, int32_t bufferBytes) {
    // Inverted rate: elapsed / (iterations x budget / 100), the percentage of the budget.
    state.counters["budget_pct"] = benchmark::Counter(
        BudgetSeconds(bufferBytes) / 100.0,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// A 1 kHz sine on the left, 440 Hz on the right, with noise; a fixed seed.
void FillSignal(ScopeState& s) {
    std::mt19937 random(7104);
    std::normal_distribution<double> noise(0.0, 300.0);
    for (int i = 0; i < kSampleArraySize; ++i) {
        const int frame = i / 2;
        const double hz = (i % 2 == 0) ? 1000.0 : 440.0;
        const double v = 9000.0 * std::sin(2.0 * M_PI * hz * frame / 44100.0) + noise(random);
        s.samples[i] = static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0));
    }
}

// The record as the start-up leaves it without a settings file.
void SetDefaults(ScopeState& s) {
    SetStartupDefaults(s);
    RepairLoadedValues(s);
    RepairStartupFields(s);
    FinishStartup(s);
}

struct Bench {
    Bench() {
        InitFFT();
        FillFftWindow(*state);
    }
    std::unique_ptr<ScopeState> state = MakeScopeState();
    PanelView panel;
    QtSurface picture1;
    QtSurface picture3;
    Screen screen{picture1, picture3};
};

void RunSweeps(benchmark::State& state, Bench& b) {
    doscope(*b.state, b.panel, b.screen);  // warm: first-touch of the images
    for (auto _ : state) {
        doscope(*b.state, b.panel, b.screen);
        benchmark::DoNotOptimize(b.picture1.image().constBits());
    }
    SetBudgetCounter(state, b.state->bufferBytes);
}

void BM_SweepDefaults(benchmark::State& state) {
    Bench b;
    SetDefaults(*b.state);
    FillSignal(*b.state);
    RunSweeps(state, b);
}
BENCHMARK(BM_SweepDefaults)->Unit(benchmark::kMicrosecond);

// The heaviest settings: the long buffer at zoom 1, both traces, the band-pass, trigger,
// cursors and persistence.
void BM_SweepHeaviest(benchmark::State& state) {
    Bench b;
    ScopeState& s = *b.state;
    SetDefaults(s);
    s.bufferBytes = 32768;
    s.zoom = 1.0f;
    s.zoomScaled = 0.932f;
    s.dualMode = 1;
    s.filterOn = 1;
    s.filterBP2 = 1;
    s.triggerOn = 1;
    s.cursorsOn = 1;
    s.persistence = 1;
    s.gridOn = 1;
    FillSignal(s);
    RunSweeps(state, b);
}
BENCHMARK(BM_SweepHeaviest)->Unit(benchmark::kMicrosecond);

// The 16384-point FFT of the frequency read-out on its own, within the default budget.
void BM_RunFFT(benchmark::State& state) {
    Bench b;
    ScopeState& s = *b.state;
    FillSignal(s);
    for (int i = 0; i < kFftSize; ++i) s.fftInput[i] = s.samples[2 * i];
    for (auto _ : state) {
        RunFFT(s.fftInput, s.fftReal);
        benchmark::DoNotOptimize(s.fftReal.data());
    }
    SetBudgetCounter(state, 16384);
}
BENCHMARK(BM_RunFFT)->Unit(benchmark::kMicrosecond);

// The transform as first written (twiddles by recurrence in every block), on the same input: the
// yardstick for BM_RunFFT in the same run.
void BM_ReferenceFFT(benchmark::State& state) {
    Bench b;
    ScopeState& s = *b.state;
    FillSignal(s);
    for (int i = 0; i < kFftSize; ++i) s.fftInput[i] = s.samples[2 * i];
    static float imag[kFftSize];
    for (auto _ : state) {
        ReferenceRunFFT(s.fftInput, s.fftReal, imag);
        benchmark::DoNotOptimize(s.fftReal.data());
    }
    SetBudgetCounter(state, 16384);
}
BENCHMARK(BM_ReferenceFFT)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
