// The generator against its real-time budget: rendering a sine on both channels, and the render
// thread's whole step (synthesis and the copy into the ring as float). budget_pct is the share
// of one core that playing takes: CPU time per second of audio, in percent.

#include <benchmark/benchmark.h>

#include <vector>

#include "generator/Generator.h"
#include "platform/OutputRing.h"

namespace {

constexpr size_t kBlock = 256;  // the render thread's block

void SetBudgetCounter(benchmark::State& state) {
    state.counters["budget_pct"] =
        benchmark::Counter(kBlock / 44100.0 / 100.0, benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

GeneratorSettings Settings(Waveform w) {
    GeneratorSettings s;
    for (ChannelSettings& c : s.channel) {
        c.waveform = w;
        c.frequency = 997.0;
        c.level = -6.0;
    }
    return s;
}

void BM_GeneratorBlock(benchmark::State& state) {
    Generator g;
    g.Apply(Settings(static_cast<Waveform>(state.range(0))));
    g.Restart();
    std::vector<double> block(2 * kBlock);
    std::vector<float> out(2 * kBlock);
    OutputRing ring(4096);
    for (auto _ : state) {
        g.Render(block.data(), kBlock);
        for (size_t i = 0; i < block.size(); ++i) out[i] = static_cast<float>(block[i]);
        ring.write(out.data(), kBlock);
        ring.read(out.data(), kBlock);
        benchmark::DoNotOptimize(out.data());
    }
    SetBudgetCounter(state);
}
BENCHMARK(BM_GeneratorBlock)
    ->Arg(static_cast<int>(Waveform::Sine))
    ->Arg(static_cast<int>(Waveform::Square))
    ->Arg(static_cast<int>(Waveform::PinkNoise))
    ->Arg(static_cast<int>(Waveform::Sweep));

}  // namespace
