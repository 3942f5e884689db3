// The generator against its real-time budget: rendering a block on both channels with the copy
// into the ring as float, and the whole of what the output's thread does when the sound server
// asks for a piece (the ring's read rendering on demand). budget_pct is the share of one core
// that playing takes, less waking the thread: CPU time per second of audio, in percent.

#include <benchmark/benchmark.h>

#include <vector>

#include "generator/Generator.h"
#include "generator/GeneratorRunner.h"
#include "platform/OutputRing.h"

namespace {

constexpr size_t kBlock = 256;  // the render thread's block

void SetBudgetCounter(benchmark::State& state, size_t frames = kBlock) {
    state.counters["budget_pct"] =
        benchmark::Counter(frames / 44100.0 / 100.0, benchmark::Counter::kIsIterationInvariantRate |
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

// The server asks for 25 ms at a time.
void BM_GeneratorServerRequest(benchmark::State& state) {
    constexpr size_t kRequest = 1102;
    GeneratorRunner runner;
    runner.Apply(Settings(Waveform::Sine));
    runner.Start();
    std::vector<float> out(2 * kRequest);
    for (auto _ : state) {
        runner.ring().read(out.data(), kRequest);
        benchmark::DoNotOptimize(out.data());
    }
    SetBudgetCounter(state, kRequest);
}
BENCHMARK(BM_GeneratorServerRequest);

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// The same on a thread whose library left the upper halves of the AVX registers in use before
// each request, as the sound server's thread does: it must cost no more than the above.
void BM_GeneratorServerRequestAfterAvx(benchmark::State& state) {
    if (!__builtin_cpu_supports("avx")) {
        state.SkipWithError("no AVX");
        return;
    }
    constexpr size_t kRequest = 1102;
    GeneratorRunner runner;
    runner.Apply(Settings(Waveform::Sine));
    runner.Start();
    std::vector<float> out(2 * kRequest);
    for (auto _ : state) {
        asm volatile("vcmpps $15, %%ymm15, %%ymm15, %%ymm15" ::: "xmm15");
        runner.ring().read(out.data(), kRequest);
        benchmark::DoNotOptimize(out.data());
    }
    SetBudgetCounter(state, kRequest);
}
BENCHMARK(BM_GeneratorServerRequestAfterAvx);
#endif

}  // namespace
