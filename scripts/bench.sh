#!/usr/bin/env bash
# Run this on an otherwise idle machine: other work slows Voldex and its baselines unevenly.
# Builds a Release tree with the benchmarks in build-bench/ and runs them all. Every figure prints
# one line "bench: <work> voldex_ms=... baseline_ms=... ratio=... target=... ok|MISSED"; the script
# ends with those lines gathered, and fails when one of them says MISSED.
#   scripts/bench.sh              every benchmark at its default size
#   scripts/bench.sh NAME...      only these (bench_walk, bench_search, ...)
set -euo pipefail
echo "bench.sh: run on an otherwise idle machine; each figure prints the load average at its start"
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh" --tests --bench

build="$root/build-bench"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVOLDEX_BENCH=ON
cmake --build "$build"

benchmarks=("$@")
if [[ ${#benchmarks[@]} -eq 0 ]]; then
    mapfile -t benchmarks < <(find "$build/bench" -maxdepth 1 -type f -name 'bench_*' -executable -printf '%f\n' | sort)
fi
log="$build/bench.log"
: >"$log"
for benchmark in "${benchmarks[@]}"; do
    echo "== $benchmark"
    # A benchmark exits non-zero when a figure is MISSED; the others still run.
    (cd "$build/bench" && QT_QPA_PLATFORM=offscreen "./$benchmark") | tee -a "$log" || true
done
echo
echo "== all figures"
grep '^bench: ' "$log" || true
! grep -q '^bench: .* MISSED$' "$log"
