#!/usr/bin/env bash
# Installs what is missing, builds Voldex with its tests and runs every test.
#   scripts/test.sh             the normal build, in build-test/
#   scripts/test.sh --sanitize  the same suite built by clang with AddressSanitizer and UBSan, in
#                               the tree the fuzz targets are built in (build-fuzz/, see trees.sh)
# The tests wait on processes and files more than they compute: they run four at a time even on
# two cores.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/trees.sh"
"$root/scripts/install-deps.sh" --tests

if [[ "${1:-}" == "--sanitize" ]]; then
    build="$clang_tree"
    configure_clang_tree
else
    build="$root/build-test"
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVOLDEX_WERROR=ON
fi
name="$(basename "$build")"
phase "$name build" cmake --build "$build"
jobs="$(nproc)"
phase "$name tests" ctest --test-dir "$build" --output-on-failure -j "$((jobs > 4 ? jobs : 4))"
