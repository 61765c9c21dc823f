#!/usr/bin/env bash
# Fuzzes the macro parser for a while: builds the libFuzzer target with clang in a build folder
# of its own, runs it over the seed corpus with the dictionary, and keeps every crash found in
# fuzz/macro/crashes/ (replayed by the ordinary tests from then on).
#
#   fuzz/run-macro-fuzz.sh [seconds]        (default 600)
#
# BUILD_DIR (default build-fuzz-macro) and BUILD_JOBS (default 4) may be set.
set -euo pipefail

seconds=${1:-600}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-fuzz-macro}
jobs=${BUILD_JOBS:-4}

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DSORVANE_FUZZ=ON >/dev/null
cmake --build "$build" -j"$jobs" --target macro_parser_fuzz

# The growing corpus lives in the build folder; the seeds and the kept crashes are read only.
# As in run-all.sh, a finding does not end the run (-fork=1 with -ignore_*): the parser is
# fuzzed for its full time.
corpus=$build/fuzz-macro-corpus
artifacts=$build/fuzz-macro-artifacts
mkdir -p "$corpus" "$artifacts"
cd "$artifacts"
# What an earlier campaign found was copied into crashes/ then; only this run's findings count.
rm -f crash-* leak-* timeout-* oom-* fuzz-*.log
status=0
started=$(date +%s)
"$build/fuzz/macro/macro_parser_fuzz" \
    -max_total_time="$seconds" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
    -timeout=10 -max_len=4096 -print_final_stats=1 \
    -dict="$root/fuzz/macro/macro.dict" -artifact_prefix="$artifacts/" \
    "$corpus" "$root/tests/data/macro" "$root/fuzz/macro/crashes" >fuzz.log 2>&1 || status=$?
ran=$(($(date +%s) - started))
grep -E '^#[0-9]+: cov:' fuzz.log | tail -n 1
grep -E '^==[0-9]+== ?ERROR|^SUMMARY|runtime error' fuzz.log | sed -E 's/^==[0-9]+==/==/' | sort | uniq -c | sort -rn |
    head -n 8 || true

found=0
for f in "$artifacts"/crash-* "$artifacts"/leak-* "$artifacts"/timeout-* "$artifacts"/oom-*; do
    [ -e "$f" ] || continue
    cp -n "$f" "$root/fuzz/macro/crashes/"
    found=$((found + 1))
done
echo "macro: ran ${ran}s of ${seconds}s; inputs kept in fuzz/macro/crashes: $found (log $artifacts/fuzz.log)"
[ "$found" -eq 0 ] || status=1
exit "$status"
