// The spectrum analyzer's work per update, against the real-time budget: at 16384 points both
// channels get a new spectrum every 2048 frames (46.4 ms of input). Reported per update; divide
// by 46.4 ms for the share of one core.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "analysis/SpectrumDisplay.h"
#include "analysis/SpectrumReadouts.h"
#include "analysis/SpectrumStream.h"
#include "platform/InputRing.h"
#include "platform/fft/FftwRealFft.h"

namespace {

void Fill(InputRing& ring, size_t frames, uint64_t& at) {
    std::vector<int16_t> v(2 * frames);
    for (size_t i = 0; i < frames; ++i, ++at) {
        double t = static_cast<double>(at) / 44100;
        v[2 * i] = static_cast<int16_t>(std::lround(3277 * std::sin(2 * 3.14159265358979 * 1000 * t)));
        v[2 * i + 1] = static_cast<int16_t>(std::lround(1638 * std::sin(2 * 3.14159265358979 * 250 * t)));
    }
    ring.write(v.data(), v.size());
}

// Both channels' transforms and averages for one hop of input.
void BM_SpectrumUpdate(benchmark::State& state) {
    InputRing ring(1 << 18);
    FftwRealFft fft;
    SpectrumStream stream(ring, fft);
    SpectrumSettings settings;
    settings.size = static_cast<size_t>(state.range(0));
    settings.averaging = SpectrumAveraging::Exponential;
    stream.configure(settings);
    uint64_t at = 0;
    Fill(ring, settings.size, at);
    stream.update();
    std::vector<int16_t> hop(2 * stream.hop());
    for (auto _ : state) {
        ring.write(hop.data(), hop.size());
        benchmark::DoNotOptimize(stream.update());
    }
}
BENCHMARK(BM_SpectrumUpdate)->Arg(1024)->Arg(16384)->Arg(65536)->Unit(benchmark::kMicrosecond);

// The read-outs of both channels.
void BM_SpectrumReadouts(benchmark::State& state) {
    InputRing ring(1 << 18);
    FftwRealFft fft;
    SpectrumStream stream(ring, fft);
    SpectrumSettings settings;
    settings.size = static_cast<size_t>(state.range(0));
    stream.configure(settings);
    uint64_t at = 0;
    Fill(ring, settings.size, at);
    stream.update();
    for (auto _ : state) {
        benchmark::DoNotOptimize(MeasureSpectrum(stream.channel(0).power(), settings));
        benchmark::DoNotOptimize(MeasureSpectrum(stream.channel(1).power(), settings));
    }
}
BENCHMARK(BM_SpectrumReadouts)->Arg(16384)->Arg(65536)->Unit(benchmark::kMicrosecond);

// A plot's columns (900 pixels, log axis) from one spectrum.
void BM_SpectrumColumns(benchmark::State& state) {
    InputRing ring(1 << 18);
    FftwRealFft fft;
    SpectrumStream stream(ring, fft);
    SpectrumSettings settings;
    stream.configure(settings);
    uint64_t at = 0;
    Fill(ring, settings.size, at);
    stream.update();
    SpectrumAxis axis;
    axis.columns = 900;
    SpectrumColumns columns;
    columns.configure(axis, settings);
    std::vector<float> level(900);
    for (auto _ : state) {
        columns.levels(stream.channel(0).power(), 3.0103, level.data());
        benchmark::DoNotOptimize(level.data());
    }
}
BENCHMARK(BM_SpectrumColumns)->Unit(benchmark::kMicrosecond);

}  // namespace
