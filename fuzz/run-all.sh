#!/usr/bin/env bash
# A fuzzing campaign over every file reader: builds the libFuzzer targets with clang
# (-DSORVANE_FUZZ=ON, AddressSanitizer and UndefinedBehaviorSanitizer) in a build folder of their
# own, runs each target for the given time over its seeds, its kept crashes and a corpus that
# grows from run to run, then the macro parser's campaign (fuzz/run-macro-fuzz.sh). A finding
# does not end a target's run: each target fuzzes in a child process that is started again
# after a crash, leak, hang or memory blow-up, so that every target runs its full time (a target
# that stopped early is said). Every input found is copied into the target's crashes/ folder,
# from where the ordinary tests replay it; the script then ends with status 1.
#
#   fuzz/run-all.sh SECONDS [TARGET_FOLDER...]     e.g. fuzz/run-all.sh 600
#                                                       fuzz/run-all.sh 60 spc ida
#
# Environment: BUILD_DIR (default build-fuzz-clang), BUILD_JOBS (default 4), FUZZ_PARALLEL (how
# many targets run at once, default 1; each runs as one job), FUZZ_KEEP (how many of a target's
# findings are copied into its crashes/ folder, default 10), SKIP_MACRO=1 (leave out the macro
# parser), SKIP_BUILD=1 (run the targets as last built, e.g. while others still build).
# A target folder may hold a *.dict (the dictionary) and a fuzz.options file (further libFuzzer
# flags, e.g. -max_len=4096).
set -euo pipefail

seconds=${1:?usage: fuzz/run-all.sh SECONDS [TARGET_FOLDER...]}
shift
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-fuzz-clang}
jobs=${BUILD_JOBS:-4}
parallel=${FUZZ_PARALLEL:-1}
keep=${FUZZ_KEEP:-10}

# The targets: each folder of fuzz/ that declares one with sorvane_fuzz_target (the macro
# parser has its own script).
folders=("$@")
if [ ${#folders[@]} -eq 0 ]; then
    for list in "$root"/fuzz/*/CMakeLists.txt; do
        grep -q 'sorvane_fuzz_target(' "$list" && folders+=("$(basename "$(dirname "$list")")")
    done
fi
declare -A target_of
names=()
for folder in "${folders[@]}"; do
    name=$(sed -n 's/^sorvane_fuzz_target(\([A-Za-z0-9_]*\).*/\1/p' "$root/fuzz/$folder/CMakeLists.txt")
    [ -n "$name" ] || { echo "fuzz/$folder declares no fuzz target" >&2; exit 2; }
    target_of[$folder]=$name
    names+=("$name")
done

if [ "${SKIP_BUILD:-0}" != 1 ]; then
    BUILD_JOBS=$jobs "$root/fuzz/build-targets.sh" "$build" "${folders[@]}"
fi

run_target() {
    local folder=$1 name=${target_of[$1]}
    local dir=$root/fuzz/$folder
    local corpus=$build/fuzz-corpus/$folder
    local artifacts=$build/fuzz-artifacts/$folder
    mkdir -p "$corpus" "$artifacts" "$dir/crashes"
    # What an earlier campaign found was copied into crashes/ then; only this run's findings count.
    rm -f "$artifacts"/crash-* "$artifacts"/leak-* "$artifacts"/timeout-* "$artifacts"/oom-* "$artifacts"/slow-unit-*
    # -fork=1: one fuzzing child at a time, started again after each finding (-ignore_*).
    local options=(-max_total_time="$seconds" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1
                   -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$artifacts/")
    local dict
    for dict in "$dir"/*.dict; do [ -f "$dict" ] && options+=(-dict="$dict"); done
    if [ -f "$dir/fuzz.options" ]; then
        # shellcheck disable=SC2207
        options+=($(grep -v '^#' "$dir/fuzz.options"))
    fi
    local status=0 log=$artifacts/fuzz.log started ran
    started=$(date +%s)
    (cd "$artifacts" && rm -f fuzz-*.log &&
     "$build/fuzz/$folder/$name" "${options[@]}" "$corpus" "$dir/seeds" "$dir/crashes" >"$log" 2>&1) || status=$?
    ran=$(($(date +%s) - started))
    # The parent's progress lines: "#<executions>: cov: <n> ft: <n> corp: <n> exec/s: <n> ...".
    local last execs cov found=0 f
    last=$(grep -E '^#[0-9]+: cov:' "$log" 2>/dev/null | tail -n 1 || true)
    execs=$(echo "$last" | sed -n 's/^#\([0-9]*\):.*/\1/p')
    cov=$(echo "$last" | sed -n 's/.*cov: \([0-9]*\) ft: \([0-9]*\) corp: \([0-9]*\) exec\/s:\{0,1\} \([0-9]*\).*/cov \1, features \2, corpus \3, \4 exec\/s/p')
    # A stale check fails on nearly every input and, with the fork mode going on, finds hundreds:
    # the first few are kept, all stay in the artifacts folder.
    local kept=0
    for f in "$artifacts"/crash-* "$artifacts"/leak-* "$artifacts"/timeout-* "$artifacts"/oom-* "$artifacts"/slow-unit-*; do
        [ -e "$f" ] || continue
        found=$((found + 1))
        [ "$kept" -lt "$keep" ] || continue
        cp -n "$f" "$dir/crashes/"
        kept=$((kept + 1))
    done
    local early=""
    # A run that ended well before its time stopped on something the fork mode does not ride over.
    [ "$ran" -lt $((seconds * 9 / 10)) ] && early=", STOPPED EARLY"
    if [ "$found" -gt 0 ] || [ "$status" -ne 0 ] || [ -n "$early" ]; then
        # What the findings said, each kind once with its count (the process ids taken out).
        grep -E '^==[0-9]+== ?ERROR|^SUMMARY|runtime error|failed without a message|refused with [0-9]+ boxes|showed a box' "$log" |
            sed -E 's/^==[0-9]+==/==/' | sort | uniq -c | sort -rn | head -n 8 || true
        echo "$folder: ${execs:-?} executions in ${ran}s of ${seconds}s$early, $cov; FOUND $found input(s), $kept kept in fuzz/$folder/crashes, all in $artifacts (status $status; log $log)"
        return 1
    fi
    echo "$folder: ${execs:-?} executions in ${ran}s of ${seconds}s, $cov, nothing found"
}

failed=0
running=0
pids=()
for folder in "${folders[@]}"; do
    run_target "$folder" &
    pids+=($!)
    running=$((running + 1))
    if [ "$running" -ge "$parallel" ]; then
        wait -n || failed=1
        running=$((running - 1))
    fi
done
while [ "$running" -gt 0 ]; do
    wait -n || failed=1
    running=$((running - 1))
done

if [ "${SKIP_MACRO:-0}" != 1 ] && [ $# -eq 0 ] && [ -x "$root/fuzz/run-macro-fuzz.sh" ]; then
    BUILD_DIR=$build BUILD_JOBS=$jobs "$root/fuzz/run-macro-fuzz.sh" "$seconds" || failed=1
fi
exit "$failed"
