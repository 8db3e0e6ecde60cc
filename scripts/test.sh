#!/usr/bin/env bash
# Installs what is missing, builds Voldex with its tests and runs every test.
#   scripts/test.sh             the normal build, in build-test/
#   scripts/test.sh --sanitize  the same suite built with AddressSanitizer and UBSan, in build-asan/
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh" --tests

build="$root/build-test"
options=(-DCMAKE_BUILD_TYPE=Debug -DVOLDEX_WERROR=ON)
if [[ "${1:-}" == "--sanitize" ]]; then
    build="$root/build-asan"
    options+=(-DVOLDEX_SANITIZE=ON)
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    export LSAN_OPTIONS="suppressions=$root/tests/support/lsan.supp"
fi
cmake -S "$root" -B "$build" -G Ninja "${options[@]}"
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
