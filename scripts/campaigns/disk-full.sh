#!/usr/bin/env bash
# Disk full: the results folder on a small tmpfs, filled while the station runs, then freed.
#   scripts/campaigns/disk-full.sh [FULL_FRAMES (20)] [TMPFS_MB (64)]
# With the folder full every frame logs "Frame %d: Insufficient disk space to save results",
# no record is added and collection goes on (FULL_FRAMES frames); once space returns saving
# resumes; rlt-check reads the file. Needs to mount (root, or sudo without a password):
# otherwise it says so and skips (exit 77). Last, a disk that fills between the space check and
# the write (the full-disk shim preloaded into sorvane makes one append fail half-written with
# ENOSPC): the failure must be in the log and the file must read back with no partial record.
set -uo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$here/build}
. "$here/scripts/lib/station.sh"
# A mount namespace of its own where one can be had: the tmpfs is seen by this run only and
# goes away with it, whatever way the run ends.
if [ -z "${DISK_FULL_NAMESPACE:-}" ] && unshare -m true 2>/dev/null; then
  export DISK_FULL_NAMESPACE=1
  exec unshare -m --propagation private bash "$0" "$@"
fi
station_in_bus "$0" "$@"

full_frames=${1:-20}
size_mb=${2:-64}
[[ "$full_frames" =~ ^[0-9]+$ ]] && [[ "$size_mb" =~ ^[0-9]+$ ]] || { echo "usage: disk-full.sh [FULL_FRAMES] [TMPFS_MB]" >&2; exit 2; }
out=${CAMPAIGNS_DIR:-$build/campaigns}/disk-full
if mountpoint -q "$out/station/data" 2>/dev/null; then umount "$out/station/data" 2>/dev/null || sudo -n umount "$out/station/data"; fi
rm -rf "$out"
mkdir -p "$out"
station_prepare "$out/station" --interval "${DISK_FULL_INTERVAL:-1}" --time-scale "${DISK_FULL_TIME_SCALE:-50}" --no-positioner || exit 1

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo -n)
if ! "${as_root[@]}" mount -t tmpfs -o "size=${size_mb}m,mode=0777" tmpfs "$DEMO_RESULTS" 2>"$out/mount.err"; then
  echo "SKIP: cannot mount a tmpfs on the results folder ($(head -c 200 "$out/mount.err")); run as root to measure a full disk" >&2
  exit 77
fi
# The station runs unattended, whose watch ends a run that stores nothing for half its period
# (scripts/campaigns/disk-full-ends.sh): a long period keeps it measuring the skipped saves here.
unset NOTIFY_SOCKET WATCHDOG_PID
export WATCHDOG_USEC=$((3600 * 1000000))
export SORVANE_FULL_DISK_TRIGGER=$out/fill-during-append
STATION_PRELOAD=$build/tools/disk-full-shim/libdisk-full-shim.so
[ -f "$STATION_PRELOAD" ] || { echo "no full-disk shim at $STATION_PRELOAD: build first" >&2; exit 1; }
unmount() { "${as_root[@]}" umount "$DEMO_RESULTS" 2>/dev/null || "${as_root[@]}" umount -l "$DEMO_RESULTS"; }
trap 'station_cleanup; unmount' EXIT
station_launch
failures=()
say() { echo "$*" | tee -a "$out/steps.txt"; }

records_now() { local r n=0; r=$(station_results); [ -n "$r" ] && n=$(station_records "$r"); echo "${n:-0}"; }
full_lines() { local l n=0; l=$(station_log); [ -n "$l" ] && n=$(grep -c "Insufficient disk space to save results" "$l"); echo "${n:-0}"; }

# Three frames saved first.
for i in $(seq 240); do
  station_skip_without_live_collection
  [ "$(records_now)" -ge 3 ] && break
  sleep 0.5
done
[ "$(records_now)" -ge 3 ] || { say "no three frames saved within 120 s"; station_log_tail 20; exit 1; }
say "3 frames saved; filling the results folder"

# Leave less than the station's 500,000-byte floor.
free_kb=$(df -k --output=avail "$DEMO_RESULTS" | tail -1)
fallocate -l $(( (free_kb - 200) * 1024 )) "$DEMO_RESULTS/filler" 2>/dev/null ||
  dd if=/dev/zero of="$DEMO_RESULTS/filler" bs=1k count=$((free_kb - 200)) status=none
records_full=$(records_now)
started_full=$(station_frames_started)
lines_full=$(full_lines)
deadline=$(( $(date +%s) + 60 + full_frames * 10 ))
# The frame in flight when the disk filled reports it too: wait for as many frames started since.
while { [ $(( $(full_lines) - lines_full )) -lt "$full_frames" ] ||
        [ $(( $(station_frames_started) - started_full )) -lt "$full_frames" ]; } &&
      [ "$(date +%s)" -lt "$deadline" ] && station_running; do sleep 0.5; done
full_seen=$(( $(full_lines) - lines_full ))
started_during=$(( $(station_frames_started) - started_full ))
records_during=$(( $(records_now) - records_full ))
say "full: $full_seen \"Insufficient disk space to save results\" lines, $started_during frames started, $records_during records added"
[ "$full_seen" -ge "$full_frames" ] || failures+=("only $full_seen frames reported the full disk (wanted $full_frames)")
[ "$started_during" -ge "$full_frames" ] || failures+=("collection did not go on while the disk was full ($started_during frames)")
# A record may have been on its way when the disk filled.
[ "$records_during" -le 1 ] || failures+=("$records_during records were added to a full disk")
station_running || failures+=("sorvane ended while the disk was full")

rm -f "$DEMO_RESULTS/filler"
records_freed=$(records_now)
for i in $(seq 120); do [ "$(records_now)" -ge $((records_freed + 2)) ] && break; sleep 0.5; done
resumed=$(( $(records_now) - records_freed ))
say "space back: $resumed records added"
[ "$resumed" -ge 2 ] || failures+=("saving did not resume within 60 s of the space coming back")

# The disk fills between the check and the write of the next results record.
log=$(station_log)
lines_before=$(wc -l < "$log")
touch "$SORVANE_FULL_DISK_TRIGGER"
for i in $(seq 120); do [ -e "$SORVANE_FULL_DISK_TRIGGER" ] || break; sleep 0.5; done
if [ -e "$SORVANE_FULL_DISK_TRIGGER" ]; then
  failures+=("no results append came within 60 s to fail")
else
  sleep 3
  said=$(tail -n +$((lines_before + 1)) "$log" | grep -m1 -E "Error writing|writing results failed|disk")
  say "append failed half-written: the log says: ${said:-nothing}"
  [ -n "$said" ] || failures+=("the failed append left no message in the log")
fi

station_stop 60
results=$(station_results)
if [ -n "$results" ]; then
  "$build/tools/rlt-check/rlt-check" "$results" > "$out/rlt-check.txt" || failures+=("rlt-check: $(grep 'does not read' "$out/rlt-check.txt")")
  # No partial record behind the counted ones.
  size=$(awk '/^record size:/ {print $3}' "$out/rlt-check.txt")
  beyond=$(awk '/^beyond count:/ {print $3}' "$out/rlt-check.txt")
  if [ -n "$beyond" ] && [ -n "$size" ] && [ $((beyond % size)) -ne 0 ]; then
    failures+=("a partial record of $((beyond % size)) bytes is left behind the counted records")
  fi
  cp "$results" "$out/"
fi
cp "$(station_log)" "$out/" 2>/dev/null
{
  echo "NOTE: the disk window's FULL is not seen from here (the in-process test DemoStationRun.AFullResultsFolderSkipsTheSavesAndCollectionGoesOn checks it)."
  for f in "${failures[@]}"; do echo "FAIL: $f"; done
  [ ${#failures[@]} -eq 0 ] && echo "PASS"
} | tee "$out/summary.txt"
[ ${#failures[@]} -eq 0 ]
