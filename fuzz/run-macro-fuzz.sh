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
corpus=$build/fuzz-macro-corpus
artifacts=$build/fuzz-macro-artifacts
mkdir -p "$corpus" "$artifacts"
cd "$artifacts"
status=0
"$build/fuzz/macro/macro_parser_fuzz" \
    -max_total_time="$seconds" -jobs=1 -workers=1 -timeout=10 -max_len=4096 -print_final_stats=1 \
    -dict="$root/fuzz/macro/macro.dict" -artifact_prefix="$artifacts/" \
    "$corpus" "$root/tests/data/macro" "$root/fuzz/macro/crashes" || status=$?
if [ -f fuzz-0.log ]; then
    grep -E '^#[0-9]+' fuzz-0.log | tail -n 3
    grep -E '^(stat::|==[0-9]+==ERROR|SUMMARY)' fuzz-0.log || true
fi

found=0
for f in "$artifacts"/crash-* "$artifacts"/leak-* "$artifacts"/timeout-* "$artifacts"/oom-*; do
    [ -e "$f" ] || continue
    cp "$f" "$root/fuzz/macro/crashes/"
    found=$((found + 1))
done
echo "inputs kept in fuzz/macro/crashes: $found"
exit "$status"
