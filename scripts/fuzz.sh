#!/usr/bin/env bash
# Builds every fuzz target (fuzz/, clang with libFuzzer, ASan and UBSan) into build-fuzz/ and runs
# each for QM_FUZZ_SECONDS (default 60) on a copy of its seed corpus. Any finding (crash, leak,
# undefined behaviour, an input slower than QM_FUZZ_TIMEOUT seconds, default 10) fails the run;
# the input that caused it is kept in build-fuzz/findings/. Extra arguments name the targets to
# run (all when none).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${QM_FUZZ_SECONDS:-60}
timeout=${QM_FUZZ_TIMEOUT:-10}
build=build-fuzz

launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S fuzz -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)"

rm -rf "$build/findings"
mkdir -p "$build/findings"
failed=()
ran=0
while IFS=$'\t' read -r name exe seeds; do
    [ -n "$name" ] || continue
    if [ $# -gt 0 ] && [[ " $* " != *" $name "* ]]; then continue; fi
    # New inputs go to the first folder, so the seeds in the repository are never written.
    corpus="$build/corpus/$name"
    mkdir -p "$corpus"
    echo "== fuzzing $name for ${seconds}s (seeds: $seeds)"
    if ! "$exe" -max_total_time="$seconds" -timeout="$timeout" -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$build/findings/$name-" "$corpus" "$seeds" \
        >"$build/$name.log" 2>&1; then
        tail -n 60 "$build/$name.log"
        failed+=("$name")
    else
        grep -E '^(#[0-9]+.*DONE|stat::number_of_executed_units)' "$build/$name.log" || true
    fi
    ran=$((ran + 1))
done <"$build/fuzzers.tsv"

if [ "$ran" -eq 0 ]; then
    echo "fuzz.sh: no fuzz target ran" >&2
    exit 1
fi
if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzz.sh: findings in: ${failed[*]} (inputs in $build/findings/)" >&2
    exit 1
fi
echo "fuzz.sh: $ran target(s), no findings"
