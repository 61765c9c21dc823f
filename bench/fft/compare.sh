#!/usr/bin/env bash
# Two builds' transform and single-beam ratios to FFTW side by side: rounds of each build's
# fft_bench (the Ratio benchmarks, FFTW beside ours in the same run) interleaved on the same
# pinned core (before, after, before, after, ...), so that both builds meet the same load. Prints
# each benchmark's ratio (ours / FFTW, the mean of a round) as the median and range over the
# rounds, for each build, and the machine's load average.
#   bench/fft/compare.sh BEFORE_FFT_BENCH AFTER_FFT_BENCH [ROUNDS (7)] [MIN_TIME (0.5)]
# CORE chooses the core (default 6); FILTER the benchmarks (default Ratio). The runs' JSON is
# left in $OUT (default /tmp/fft-compare).
set -uo pipefail
before=${1:?the fft_bench before the change}
after=${2:?the fft_bench after the change}
rounds=${3:-7}
minTime=${4:-0.5}
core=${CORE:-6}
filter=${FILTER:-Ratio}
out=${OUT:-/tmp/fft-compare}
mkdir -p "$out"
rm -f "$out"/*.json

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg); core $core; $rounds rounds"
for round in $(seq "$rounds"); do
  for side in before after; do
    bin=$before
    [ "$side" = after ] && bin=$after
    taskset -c "$core" "$bin" --benchmark_filter="$filter" --benchmark_min_time="$minTime" \
      --benchmark_format=json > "$out/$side-$round.json" 2> /dev/null ||
      { echo "compare.sh: $bin failed" >&2; exit 1; }
  done
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"

# name side ratio least_ratio lines, then the median and range of each.
for side in before after; do
  for f in "$out/$side"-*.json; do
    awk -v side="$side" '
      /"name":/ { gsub(/[",]/, "", $2); name = $2 }
      /"ratio":/ { gsub(/,/, "", $2); ratio = $2 }
      /"least_ratio":/ { gsub(/,/, "", $2); least = $2 }
      /^    }/ { if (name != "" && ratio != "") print name, side, ratio, least; name = ""; ratio = "" }' "$f"
  done
done | sort -k1,1 -k2,2r -k3,3g | awk '
  function report() {
    if (n == 0) return
    m = n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
    printf "%-55s %-6s median %.3f [%.3f .. %.3f]  (%d rounds)\n", key, s, m, v[1], v[n], n
  }
  { if ($1 " " $2 != key " " s) { report(); key = $1; s = $2; n = 0 } v[++n] = $3 }
  END { report() }'
