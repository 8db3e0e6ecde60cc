# shellcheck shell=bash disable=SC2154
# What the scripts share; sourced, with $root set to the source tree.
#   phase NAME COMMAND...  runs the command and prints "phase NAME: N s"
#   clang_tree             the clang tree, build-fuzz/: everything built with AddressSanitizer,
#                          UBSan and libFuzzer's coverage, so that one build serves both the
#                          sanitizer suite (scripts/test.sh --sanitize) and the fuzz targets
#                          (scripts/fuzz.sh)
#   configure_clang_tree   configures it; the sanitizers' options are exported for what runs in it

phase() {
    local name="$1" start="$SECONDS"
    shift
    "$@"
    echo "phase $name: $((SECONDS - start)) s"
}

clang_tree="$root/build-fuzz"

configure_clang_tree() {
    cmake -S "$root" -B "$clang_tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVOLDEX_WERROR=ON -DVOLDEX_FUZZ=ON \
        -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14
}

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$root/tests/support/lsan.supp"
