#!/usr/bin/env bash
# Soak: FRAMES frames back to back (interval 0, simulators at a high time scale, positioner
# off), sorvane's resident set sampled every 100 frames.
#   scripts/campaigns/soak.sh [FRAMES (10000)] [--no-memory-verdict]
# Results in build/campaigns/soak/: rss.csv (frame, seconds, VmRSS kB and its anonymous and
# file-backed parts, so that a heap's growth shows apart from library pages), summary.txt, the run's
# station folder; the summary gives the RSS at frames 100, 1,000, 10,000 and 20,000 (those the
# run reached) and its growth after frame 1,000, whole and of its anonymous part (the heap's). Passes when the results file holds FRAMES records that read back, the status
# log shows no "Exception: " and (with 2000 frames or more, unless --no-memory-verdict) the RSS
# at the end is within 5 MB of the RSS at frame 1000. Exit 77: skipped, saying why.
set -uo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$here/build}
. "$here/scripts/lib/station.sh"
station_in_bus "$0" "$@"

frames=10000
memory_verdict=1
for a in "$@"; do
  case "$a" in
    --no-memory-verdict) memory_verdict= ;;
    *) [[ "$a" =~ ^[0-9]+$ ]] && [ "$a" -ge 1 ] && [ "$a" -le 32767 ] || { echo "usage: soak.sh [FRAMES] [--no-memory-verdict]" >&2; exit 2; }
       frames=$a ;;
  esac
done
[ "$frames" -lt 2000 ] && memory_verdict=

out=${CAMPAIGNS_DIR:-$build/campaigns}/soak
rm -rf "$out"
mkdir -p "$out"
station_prepare "$out/station" --interval 0 --time-scale "${SOAK_TIME_SCALE:-200}" --stop-after "$frames" --no-positioner || exit 1
trap station_cleanup EXIT
station_launch
start=$EPOCHSECONDS
echo "frame,seconds,rss_kb,rss_anon_kb,rss_file_kb" > "$out/rss.csv"
next=100
limit=${SOAK_TIME_LIMIT:-$((300 + frames * 3))}
stopped=
while station_running; do
  station_skip_without_live_collection
  station_frames_started_into started
  while [ "$started" -ge "$next" ]; do
    echo "$next,$(( EPOCHSECONDS - start )),$(station_rss_parts_kb)" >> "$out/rss.csv"
    next=$((next + 100))
  done
  station_newest_into log "$DEMO_LOGS" 'kav*.log'
  if [ -n "$log" ] && grep -qF 'Stop since the "stop after count" has been reached' "$log"; then stopped=1; break; fi
  if [ $(( EPOCHSECONDS - start )) -gt "$limit" ]; then break; fi
  station_pause 0.5
done
end_rss=$(station_rss_kb)
elapsed=$(( EPOCHSECONDS - start ))
station_stop 60
log=$(station_log)
results=$(station_results)
failures=()
[ -n "$stopped" ] || failures+=("the run did not stop after $frames frames within $limit s")
[ "${station_exit_code:-1}" -eq 0 ] || failures+=("sorvane ended with ${station_exit_code:-?} after SIGTERM")
records=0
if [ -n "$results" ]; then
  "$build/tools/rlt-check/rlt-check" "$results" > "$out/rlt-check.txt" || failures+=("rlt-check: $(grep 'does not read' "$out/rlt-check.txt")")
  records=$(station_records "$results")
else
  failures+=("no results file")
fi
[ "${records:-0}" -eq "$frames" ] || failures+=("the results file holds ${records:-0} records, not $frames")
if [ -n "$log" ] && grep -q "Exception: " "$log"; then failures+=("the status log shows $(grep -c 'Exception: ' "$log") \"Exception: \" lines"); fi
rss100=$(awk -F, '$1 == 100 {print $3}' "$out/rss.csv")
rss1000=$(awk -F, '$1 == 1000 {print $3}' "$out/rss.csv")
if [ -n "$memory_verdict" ]; then
  if [ -z "$rss1000" ] || [ -z "$end_rss" ]; then
    failures+=("no RSS at frame 1000 or at the end")
  elif [ $((end_rss - rss1000)) -gt 5120 ]; then
    failures+=("RSS grew by $((end_rss - rss1000)) kB from frame 1000 to the end (more than 5 MB)")
  fi
fi
{
  echo "frames: $frames in $elapsed s ($(( elapsed > 0 ? frames * 3600 / elapsed : 0 )) per hour)"
  echo "records read back: ${records:-0}"
  echo "RSS at frame 100: ${rss100:-n/a} kB; at frame 1000: ${rss1000:-n/a} kB; at the end: ${end_rss:-n/a} kB"
  # The points a long run is judged by, those the run reached.
  awk -F, '$1 == 100 || $1 == 1000 || $1 == 10000 || $1 == 20000 { printf "%s%s: %.1f MB", sep, $1, $3 / 1000; sep = ", " }
           END { if (sep != "") print "" }' "$out/rss.csv" | sed 's/^/RSS at frames /'
  [ -n "$rss1000" ] && [ -n "$end_rss" ] && echo "RSS after frame 1000: $(awk -v a="$rss1000" -v b="$end_rss" 'BEGIN { printf "%+.1f MB", (b - a) / 1000 }')"
  # The anonymous part is the heap's and the stacks': library pages come and go with the page cache.
  awk -F, '$1 == 100 || $1 == 1000 || $1 == 10000 || $1 == 20000 { printf "%s%s: %.1f MB", sep, $1, $4 / 1000; sep = ", " }
           END { if (sep != "") print "" }' "$out/rss.csv" | sed 's/^/anonymous RSS at frames /'
  awk -F, '$1 == 1000 { a = $4 } $1 > 1000 { f = $1; b = $4 }
           END { if (a != "" && f != "") printf "anonymous RSS after frame 1000: %+.1f MB (to frame %d)\n", (b - a) / 1000, f }' "$out/rss.csv"
  [ -n "$memory_verdict" ] || echo "memory: no verdict (fewer than 2000 frames, or --no-memory-verdict)"
  for f in "${failures[@]}"; do echo "FAIL: $f"; done
  [ ${#failures[@]} -eq 0 ] && echo "PASS"
} | tee "$out/summary.txt"
[ ${#failures[@]} -eq 0 ]
