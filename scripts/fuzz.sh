#!/usr/bin/env bash
# Fuzzes every target of tests/fuzz/targets (libFuzzer, AddressSanitizer and UBSan, built by clang
# in build-fuzz/, see trees.sh), two at a time, from its seeds in tests/fuzz/seeds/ and what earlier
# runs added to build-fuzz/fuzz-corpus/.
#   scripts/fuzz.sh            8 minutes in all, shared among the targets
#   scripts/fuzz.sh SECONDS    that many seconds in all
#   scripts/fuzz.sh --long     8 hours in all, a night's run
#   scripts/fuzz.sh --seeds    makes the seed folders again from the inputs the targets' tests build
# VOLDEX_FUZZ_JOBS sets how many fuzz at once (2). Fails when a fuzzer finds a crash, a leak or a
# hang; the input that did it is left in build-fuzz/findings/, the fuzzer's output in
# build-fuzz/fuzz-logs/.
set -euo pipefail
shopt -s nullglob # a target with no seeds yet starts from nothing
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/trees.sh"
seconds=480
case "${1:-}" in
--long) seconds=$((8 * 3600)) ;;
--seeds) seconds=0 ;;
'') ;;
*[!0-9]* | 0)
    echo "usage: $0 [SECONDS | --long | --seeds]" >&2
    exit 2
    ;;
*) seconds="$1" ;;
esac
jobs="${VOLDEX_FUZZ_JOBS:-2}"
"$root/scripts/install-deps.sh" --tests

# The table: target, seed folder, the tests that write its seeds.
targets=() folders=() makers=()
while read -r target folder tests; do
    [[ -z "$target" || "$target" == \#* ]] && continue
    targets+=("$target")
    folders+=("$folder")
    makers+=("$tests")
done <"$root/tests/fuzz/targets"

build="$clang_tree"
configure_clang_tree >/dev/null
needed=()
for i in "${!targets[@]}"; do
    needed+=("$(basename "${targets[i]}")")
    if ((seconds == 0)); then
        for test in ${makers[i]}; do needed+=("$(basename "$test")"); done
    fi
done
mapfile -t needed < <(printf '%s\n' "${needed[@]}" | sort -u)
phase "fuzz build" cmake --build "$build" --target "${needed[@]}"

# Seeds: each target's tests write what they build into a scratch folder. A target given a few
# inputs keeps them all (the engine a catalog is read by is not built with the fuzzer's coverage,
# so a merge would see none of what differs between its seeds); of more, those that reach code the
# others do not (libFuzzer's merge). They are kept compressed, an image being mostly zeros, and an
# input that does not compress to 8 KiB is left out.
if ((seconds == 0)); then
    scratch="$(mktemp -d)"
    trap 'rm -rf "$scratch"' EXIT
    for i in "${!targets[@]}"; do
        made="$scratch/made/${folders[i]}" kept="$scratch/kept/${folders[i]}" seeds="$root/tests/fuzz/seeds/${folders[i]}"
        mkdir -p "$made" "$kept"
        for test in ${makers[i]}; do
            (cd "$build" && VOLDEX_FUZZ_SEEDS="$made" QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 LC_ALL=C.UTF-8 TZ=UTC \
                "./tests/$test" -silent >/dev/null)
        done
        for seed in "$made"/*; do
            if (($(gzip -9nc "$seed" | wc -c) > 8192)); then rm "$seed"; fi
        done
        if (($(find "$made" -type f | wc -l) <= 4)); then
            cp -r "$made"/. "$kept/"
        else
            "$build/tests/${targets[i]}" -merge=1 -timeout=30 -rss_limit_mb=2048 "$kept" "$made" 2>/dev/null
        fi
        rm -rf "$seeds"
        mkdir -p "$seeds"
        for seed in "$kept"/*; do
            gzip -9nc "$seed" >"$seeds/$(basename "$seed").gz"
        done
        echo "seeds ${folders[i]}: $(find "$seeds" -type f | wc -l) files, $(cat "$seeds"/* | wc -c) bytes"
    done
    exit 0
fi

# Each target reads its seeds unpacked, and what earlier runs found in fuzz-corpus/.
for folder in $(printf '%s\n' "${folders[@]}" | sort -u); do
    rm -rf "$build/fuzz-seeds/$folder"
    mkdir -p "$build/fuzz-seeds/$folder"
    for seed in "$root/tests/fuzz/seeds/$folder"/*.gz; do
        gzip -dc "$seed" >"$build/fuzz-seeds/$folder/$(basename "$seed" .gz)"
    done
done

# The time is shared out in rounds of $jobs targets, so the run takes $seconds whatever their number.
rounds=$(((${#targets[@]} + jobs - 1) / jobs))
each=$((seconds / rounds > 0 ? seconds / rounds : 1))
findings="$build/findings" logs="$build/fuzz-logs"
mkdir -p "$findings" "$logs"
echo "fuzz: ${#targets[@]} targets, $jobs at a time, $each s each"

fuzz() {
    local target="$1" folder="$2" name
    name="$(basename "$target")"
    mkdir -p "$build/fuzz-corpus/$name"
    "$build/tests/$target" -max_total_time="$each" -timeout=30 -rss_limit_mb=2048 \
        -artifact_prefix="$findings/$name-" -print_final_stats=1 \
        "$build/fuzz-corpus/$name" "$build/fuzz-seeds/$folder" >"$logs/$name.log" 2>&1
}

# report NAME STATUS: the fuzzer's summary, or the end of its output when it found something.
report() {
    local name="$1" status="$2"
    if ((status == 0)); then
        echo "fuzz $name: $(grep -E '^stat::number_of_executed_units' "$logs/$name.log" | cut -d: -f4 | tr -d ' ') runs," \
            "$(grep -oE 'cov: [0-9]+' "$logs/$name.log" | tail -n 1)"
    else
        echo "fuzz $name: FAILED (status $status), the end of $logs/$name.log:" >&2
        tail -n 60 "$logs/$name.log" >&2
    fi
}

declare -A running=()
failed=0
# Waits for one fuzzer to end and reports it.
reap() {
    local pid status=0
    wait -n -p pid "${!running[@]}" || status=$?
    report "${running[$pid]}" "$status"
    ((status == 0)) || failed=1
    unset "running[$pid]"
}
for i in "${!targets[@]}"; do
    while ((${#running[@]} >= jobs)); do reap; done
    fuzz "${targets[i]}" "${folders[i]}" &
    running[$!]="$(basename "${targets[i]}")"
done
while ((${#running[@]} > 0)); do reap; done
exit "$failed"
