#!/usr/bin/env bash
# Builds the fuzz targets of the disk-image readers (FAT and CD-ROM, the containers' decoders) and of the ZIP, ARJ, ARC, CAB, 7z and RAR directory readers with clang
# (libFuzzer, AddressSanitizer and UBSan) in build-fuzz/, seeds each with the images or archives
# its tests make, and fuzzes each for a bounded time.
#   scripts/fuzz.sh            60 seconds each
#   scripts/fuzz.sh SECONDS    as long as you like, each
# Fails when a fuzzer finds a crash, a leak or a hang; the input that did it is left in
# build-fuzz/findings/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
"$root/scripts/install-deps.sh" --tests

build="$root/build-fuzz"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVOLDEX_WERROR=ON -DVOLDEX_FUZZ=ON \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14
cmake --build "$build" --target fuzz_fatimage tst_fatimage fuzz_isoimage tst_isoimage fuzz_zipdir tst_zipdir tst_logzipentries tst_badinput fuzz_arjdir fuzz_arcdir fuzz_cabdir fuzz_7zdir fuzz_rardir tst_archivereaders \
    fuzz_imd fuzz_td0 fuzz_dsk fuzz_edsk fuzz_cqm fuzz_msa fuzz_dc42 fuzz_d88 fuzz_dmk fuzz_containers tst_containers

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$root/tests/support/lsan.supp"

findings="$build/findings"
mkdir -p "$findings"

# fuzz TARGET TEST...: the tests (paths under build-fuzz/tests/) write every input they build into
# the target's seed folder; the corpus grows from run to run, and the seeds are read alongside it
# but never written to.
fuzz() {
    local target="$1"
    shift
    local name
    name="$(basename "$target")"
    local seeds="$build/fuzz-seeds/$name" corpus="$build/fuzz-corpus/$name"
    rm -rf "$seeds"
    mkdir -p "$seeds" "$corpus"
    for test in "$@"; do
        (cd "$build" && VOLDEX_FUZZ_SEEDS="$seeds" QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 LC_ALL=C.UTF-8 TZ=UTC \
            "./tests/$test" -silent)
    done
    "$build/tests/$target" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
        -artifact_prefix="$findings/$name-" -print_final_stats=1 "$corpus" "$seeds"
}

fuzz media/fat/fuzz_fatimage media/fat/tst_fatimage
fuzz media/iso/fuzz_isoimage media/iso/tst_isoimage
fuzz archives/fuzz_zipdir archives/tst_zipdir logging/tst_logzipentries shell/tst_badinput
fuzz archives/fuzz_arjdir archives/tst_archivereaders
fuzz archives/fuzz_arcdir archives/tst_archivereaders
fuzz archives/fuzz_cabdir archives/tst_archivereaders
fuzz archives/fuzz_7zdir archives/tst_archivereaders
fuzz archives/fuzz_rardir archives/tst_archivereaders
fuzz media/containers/fuzz_imd media/containers/tst_containers
fuzz media/containers/fuzz_td0 media/containers/tst_containers
fuzz media/containers/fuzz_dsk media/containers/tst_containers
fuzz media/containers/fuzz_edsk media/containers/tst_containers
fuzz media/containers/fuzz_cqm media/containers/tst_containers
fuzz media/containers/fuzz_msa media/containers/tst_containers
fuzz media/containers/fuzz_dc42 media/containers/tst_containers
fuzz media/containers/fuzz_d88 media/containers/tst_containers
fuzz media/containers/fuzz_dmk media/containers/tst_containers
fuzz media/containers/fuzz_containers media/containers/tst_containers
