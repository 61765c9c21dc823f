#!/usr/bin/env bash
# Kill -9 at every step of making a run's files: the creation kill shim preloaded into sorvane
# (tools/creation-kill-shim) kills it (SIGKILL) at the N-th system call on a file being created
# whole (SORVANE_KILL_AT_CREATION_STEP, read by the shim: the open under the temporary name, each
# write, the fsync, the rename into place), for N = 1, 2, ... up to STEPS or until a run gets past
# every creation step of its start without being killed.
#   scripts/campaigns/kill9-creation.sh [STEPS (60)] [--collection]
# The station's run collects and processes (its results file and data file are made); with
# --collection it collects without processing, so its collection document makes the data file.
# After each kill every results file (.rlt) of the station must read whole (rlt-check) and every
# data file (.dat) must hold at least its whole header: a file is either absent or readable.
# Temporary files left by a kill are listed, not failed. Results in
# build/campaigns/kill9-creation[-collection]/ (one line per step, summary.txt). Exit 77: skipped,
# saying why.
set -uo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$here/build}
. "$here/scripts/lib/station.sh"
station_in_bus "$0" "$@"

steps=60
collection=
for argument in "$@"; do
  case "$argument" in
    --collection) collection=1 ;;
    *) steps=$argument ;;
  esac
done
[[ "$steps" =~ ^[0-9]+$ ]] && [ "$steps" -ge 1 ] || { echo "usage: kill9-creation.sh [STEPS] [--collection]" >&2; exit 2; }
out=${CAMPAIGNS_DIR:-$build/campaigns}/kill9-creation${collection:+-collection}
rm -rf "$out"
mkdir -p "$out"
STATION_PRELOAD=$build/tools/creation-kill-shim/libcreation-kill-shim.so
[ -f "$STATION_PRELOAD" ] || { echo "no creation kill shim at $STATION_PRELOAD: build first" >&2; exit 1; }
station_prepare "$out/station" --interval 0 --time-scale "${KILL9_TIME_SCALE:-100}" --no-positioner || exit 1
trap station_cleanup EXIT
if [ -n "$collection" ]; then
  # The same run collected without processing: its data file alone, made by the collection
  # document; nothing of the analysis.
  sed -i -e 's/NewCollectAndProcess(DataToSave(DataToSave_Results, "demo.rlt", /NewCollectWithoutProcessing(DataToSave(/' \
         -e '/^SetupAlgorithms(/,/);$/d' -e '/^AssignDcsChannel(2,/d' -e '/^OpenWindow("Concentration/d' "$DEMO_MACRO"
  grep -q '^NewCollectWithoutProcessing(' "$DEMO_MACRO" || { echo "cannot make the collection macro of $DEMO_MACRO" >&2; exit 1; }
fi
# The data file's header (the interferogram file header) is its first 512 bytes.
data_header_bytes=512
failures=()
killed=0
say() { echo "$*" | tee -a "$out/steps.txt"; }
for step in $(seq "$steps"); do
  rm -rf "${DEMO_RESULTS:?}"/* "${DEMO_RESULTS:?}"/.[!.]* 2>/dev/null
  export SORVANE_KILL_AT_CREATION_STEP=$step
  station_launch
  unset SORVANE_KILL_AT_CREATION_STEP
  # Killed at the step, or past every creation of the run's start (its second frame begun).
  outcome=
  for ((i = 0; i < 600; i++)); do
    station_running || { outcome=killed; break; }
    station_skip_without_live_collection
    station_frames_started_into started
    [ "$started" -ge 2 ] && { outcome=past; break; }
    station_pause 0.1
  done
  wait_status=
  if [ "$outcome" = killed ]; then
    wait "$station_sorvane" 2>/dev/null
    wait_status=$?
    [ "$wait_status" -eq 137 ] || { failures+=("step $step: sorvane ended with $wait_status, not by the kill"); }
    killed=$((killed + 1))
  else
    station_stop 30
  fi
  checked=()
  while IFS= read -r -d '' file; do
    name=${file#"$DEMO_RESULTS"/}
    case "$file" in
      *.creating) checked+=("$name (temporary, left by the kill)"); continue ;;
      *.rlt)
        if "$build/tools/rlt-check/rlt-check" "$file" > "$out/step-$step-rlt-check.txt" 2>&1; then
          checked+=("$name reads ($(awk '/^records:/ {print $2}' "$out/step-$step-rlt-check.txt") records)")
        else
          failures+=("step $step: $name does not read: $(tail -1 "$out/step-$step-rlt-check.txt")")
          cp "$file" "$out/step-$step-$(basename "$file")"
        fi ;;
      *.dat)
        size=$(stat -c %s "$file")
        if [ "$size" -ge "$data_header_bytes" ]; then checked+=("$name $size bytes")
        else failures+=("step $step: $name holds $size bytes, less than its header"); fi ;;
    esac
  done < <(find "$DEMO_RESULTS" -maxdepth 1 -type f \( -name '*.rlt' -o -name '*.dat' -o -name '*.creating' \) -print0)
  say "step $step: ${outcome:-no frame within 60 s}; ${checked[*]:-no file}"
  if [ -z "$outcome" ]; then
    failures+=("step $step: no frame started within 60 s")
    station_log_tail 10 > "$out/step-$step-log.txt"
    station_cleanup
    break
  fi
  [ "$outcome" = past ] && break
done
{
  echo "steps: $step; killed at a creation step: $killed"
  for f in "${failures[@]}"; do echo "FAIL: $f"; done
  [ ${#failures[@]} -eq 0 ] && echo "PASS"
} | tee "$out/summary.txt"
[ ${#failures[@]} -eq 0 ]
