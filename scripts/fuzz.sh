#!/usr/bin/env bash
# Builds the disk-image reader's fuzz target with clang (libFuzzer, AddressSanitizer and UBSan) in
# build-fuzz/, seeds it with the images its tests make, and fuzzes for a bounded time.
#   scripts/fuzz.sh            60 seconds
#   scripts/fuzz.sh SECONDS    as long as you like
# Fails when the fuzzer finds a crash, a leak or a hang; the input that did it is left in
# build-fuzz/findings/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
"$root/scripts/install-deps.sh" --tests

build="$root/build-fuzz"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVOLDEX_WERROR=ON -DVOLDEX_FUZZ=ON \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14
cmake --build "$build" --target fuzz_fatimage tst_fatimage

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$root/tests/support/lsan.supp"

# The tests write every image they build into the seed folder.
seeds="$build/fuzz-seeds"
rm -rf "$seeds"
(cd "$build" && VOLDEX_FUZZ_SEEDS="$seeds" QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 LC_ALL=C.UTF-8 TZ=UTC \
    ./tests/media/fat/tst_fatimage -silent)

# The corpus grows from run to run; the seeds are read alongside it but never written to.
corpus="$build/fuzz-corpus"
findings="$build/findings"
mkdir -p "$corpus" "$findings"
"$build/tests/media/fat/fuzz_fatimage" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
    -artifact_prefix="$findings/" -print_final_stats=1 "$corpus" "$seeds"
