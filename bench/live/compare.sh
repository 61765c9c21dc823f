#!/usr/bin/env bash
# Two builds' live loops side by side: runs of live_loop.sh interleaved (before, after, before,
# after, ...) on the same pinned cores, each run's figures and each pair's ratios (after / before),
# then the medians. The machine may be shared: interleaving puts both builds under the same load.
#   bench/live/compare.sh BEFORE_BUILD AFTER_BUILD [PAIRS (3)] [MEASURED (100)] [WARM-UP (20)]
# CORES chooses the cores (taskset list, default 6,7); STRACE=1 makes each run count the main
# thread's system calls a frame as well (slower: its frames a minute are not the loop's).
# Each run's folder is left in $OUT (default: /tmp/live-compare).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
before=${1:?the build folder before the change}
after=${2:?the build folder after the change}
pairs=${3:-3}
measured=${4:-100}
warmup=${5:-20}
cores=${CORES:-6,7}
out=${OUT:-/tmp/live-compare}
mkdir -p "$out"

# One run: "frames/min cpu-ms" of its summary line, or nothing when it failed.
run()
{
  local build=$1 dir=$2
  BUILD_DIR=$build BENCH_DIR=$dir taskset -c "$cores" bash "$here/live_loop.sh" "$measured" "$warmup" > "$dir.out" 2>&1
  sed -n 's/.*: \([0-9.]*\) frames\/min.*sorvane CPU \([0-9.]*\) ms a frame.*/\1 \2/p' "$dir.out" | tail -1
}

printf '%-6s %-7s %12s %14s\n' pair build frames/min "CPU ms/frame"
ratios=()
for pair in $(seq "$pairs"); do
  b=$(run "$before" "$out/before-$pair")
  a=$(run "$after" "$out/after-$pair")
  printf '%-6s %-7s %12s %14s\n' "$pair" before "${b% *}" "${b#* }" "$pair" after "${a% *}" "${a#* }"
  if [ -n "$b" ] && [ -n "$a" ]; then
    ratios+=("$(awk -v b="$b" -v a="$a" 'BEGIN { split(b, x, " "); split(a, y, " "); printf "%.3f %.3f", y[1] / x[1], y[2] / x[2] }')")
  else
    echo "pair $pair: a run failed (see $out/*-$pair.out)"
  fi
done
for r in "${ratios[@]}"; do echo "ratio after/before: frames/min ${r% *}, CPU a frame ${r#* }"; done
if [ "${#ratios[@]}" -gt 0 ]; then
  printf '%s\n' "${ratios[@]}" | sort -n -k1,1 | awk '{ f[NR] = $1 } END { printf "median ratio of frames/min: %s\n", f[int((NR + 1) / 2)] }'
  printf '%s\n' "${ratios[@]}" | sort -n -k2,2 | awk '{ c[NR] = $2 } END { printf "median ratio of CPU a frame: %s\n", c[int((NR + 1) / 2)] }'
fi
if [ "${STRACE:-0}" = 1 ]; then
  for f in "$out"/*/syscalls-summary.txt; do echo "--- $f"; cat "$f"; done
fi
