#!/usr/bin/env bash
# An unattended station whose results disk fills must not run on storing nothing: the demo
# station, its results folder on a small tmpfs filled once it has saved a few frames, must end by
# itself with status 71, its line naming the disk, the count of frames not stored and since when;
# the results file must hold every record stored before the fill and read back whole; the
# service manager's STATUS= must have said that frames were not stored; and a fresh start once
# space is back must measure again.
#
#   scripts/campaigns/disk-full-ends.sh [--watchdog SECONDS | --no-watchdog] [TMPFS_MB (16)]
#       --watchdog SECONDS   WATCHDOG_USEC of that period (default 20 s): the watch's period
#       --no-watchdog        no WATCHDOG_USEC: the watch's own period of 120 s
# A notification socket is read throughout as a service manager reads it. Needs to mount (root,
# or sudo without a password): otherwise it says so and skips (exit 77). Results in
# build/campaigns/disk-full-ends[-no-watchdog]/.
set -uo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$here/build}
. "$here/scripts/lib/station.sh"
if [ -z "${DISK_FULL_NAMESPACE:-}" ] && unshare -m true 2>/dev/null; then
  export DISK_FULL_NAMESPACE=1
  exec unshare -m --propagation private bash "$0" "$@"
fi
station_in_bus "$0" "$@"

period=20
name=disk-full-ends
case "${1:-}" in
  --watchdog) period=${2:?usage: disk-full-ends.sh [--watchdog SECONDS | --no-watchdog] [TMPFS_MB]}; shift 2 ;;
  --no-watchdog) period=; name=disk-full-ends-no-watchdog; shift ;;
esac
size_mb=${1:-16}
[[ "$size_mb" =~ ^[0-9]+$ ]] && [[ "${period:-0}" =~ ^[0-9]+$ ]] || { echo "usage: disk-full-ends.sh [--watchdog SECONDS | --no-watchdog] [TMPFS_MB]" >&2; exit 2; }
out=${CAMPAIGNS_DIR:-$build/campaigns}/$name
if mountpoint -q "$out/station/data" 2>/dev/null; then umount "$out/station/data" 2>/dev/null || sudo -n umount "$out/station/data"; fi
rm -rf "$out"
mkdir -p "$out"
station_prepare "$out/station" --interval 1 --time-scale 50 --no-positioner --steady || exit 1

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo -n)
if ! "${as_root[@]}" mount -t tmpfs -o "size=${size_mb}m,mode=0777" tmpfs "$DEMO_RESULTS" 2>"$out/mount.err"; then
  echo "SKIP: cannot mount a tmpfs on the results folder ($(head -c 200 "$out/mount.err")); run as root to measure a full disk" >&2
  exit 77
fi
notify_pid=
unmount() { "${as_root[@]}" umount "$DEMO_RESULTS" 2>/dev/null || "${as_root[@]}" umount -l "$DEMO_RESULTS"; }
trap 'status=$?; [ -n "$notify_pid" ] && kill "$notify_pid" 2>/dev/null; station_exit $status; unmount' EXIT

# What the station tells its service manager, one datagram a line.
socket=$out/notify
python3 -c '
import os, socket, sys
s = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
s.bind(sys.argv[1])
with open(sys.argv[2], "a") as out:
    while True:
        out.write(s.recv(4096).decode(errors="replace").replace("\n", " | ") + "\n")
        out.flush()
' "$socket" "$out/notified.txt" &
notify_pid=$!
for _ in $(seq 100); do [ -S "$socket" ] && break; sleep 0.1; done
[ -S "$socket" ] || { echo "no notification socket at $socket" >&2; exit 1; }
export NOTIFY_SOCKET=$socket
unset WATCHDOG_PID
if [ -n "$period" ]; then export WATCHDOG_USEC=$((period * 1000000)); else unset WATCHDOG_USEC; fi

failures=()
say() { echo "$*" | tee -a "$out/steps.txt"; }
records_now() { local r n=0; r=$(station_results); [ -n "$r" ] && n=$(station_records "$r"); echo "${n:-0}"; }

station_step="running the station to its third record"
station_launch
if ! station_wait_records 3 300; then
  echo "No three frames saved." >&2
  station_log_tail 20 >&2
  exit 1
fi
first=$(station_results)
# Less than the station's 500,000-byte floor is left.
free_kb=$(df -k --output=avail "$DEMO_RESULTS" | tail -1)
fallocate -l $(( (free_kb - 200) * 1024 )) "$DEMO_RESULTS/filler" 2>/dev/null ||
  dd if=/dev/zero of="$DEMO_RESULTS/filler" bs=1k count=$((free_kb - 200)) status=none
filled=$EPOCHSECONDS
records_full=$(records_now)
say "$records_full records saved; the results folder filled (watch period ${period:-120 (no watchdog)} s)"

station_step="waiting for the station to end with its results disk full"
# The station ends by itself: the wait is for that, bounded only as a safety net.
bound=$(( 3 * ${period:-120} + 120 ))
while station_running && [ $(( EPOCHSECONDS - filled )) -lt "$bound" ]; do station_pause 0.5; done
if station_running; then
  failures+=("sorvane still runs $(( EPOCHSECONDS - filled )) s after its results disk filled")
  station_stop 60
else
  station_stop
fi
took=$(( EPOCHSECONDS - filled ))
line=$(grep -h -m1 "The unattended run cannot go on" "$DEMO_STATION/sorvane.out" "$(station_log)" 2>/dev/null | head -1)
say "sorvane ended with $station_exit_code, $took s after the fill:"
say "  ${line:-(no line)}"
[ "$station_exit_code" = 71 ] || failures+=("exit status $station_exit_code, not 71")
pattern="no frame was stored for the watch's period \\(the disk holding $DEMO_RESULTS is full: [0-9]+ frames? not stored since [0-9]{2}:[0-9]{2}:[0-9]{2}\\); ending with exit status 71"
grep -qE "$pattern" <<<"$line" || failures+=("the line does not name the disk, the count and since when")
grep -q "STATUS=Frames are not stored: the disk holding $DEMO_RESULTS is full: " "$out/notified.txt" ||
  failures+=("STATUS= never said that frames were not stored")
records_end=$(station_records "$first")
say "records: $records_full when the disk filled, ${records_end:-none} at the end"
# A record may have been on its way when the disk filled.
if [ -z "$records_end" ] || [ "$records_end" -lt "$records_full" ] || [ "$records_end" -gt $((records_full + 1)) ]; then
  failures+=("the results file holds ${records_end:-no} records, not the $records_full stored before the fill")
fi
"$build/tools/rlt-check/rlt-check" "$first" > "$out/rlt-check.txt" || failures+=("rlt-check: $(grep 'does not read' "$out/rlt-check.txt")")
size=$(awk '/^record size:/ {print $3}' "$out/rlt-check.txt")
beyond=$(awk '/^beyond count:/ {print $3}' "$out/rlt-check.txt")
if [ -n "$beyond" ] && [ -n "$size" ] && [ $((beyond % size)) -ne 0 ]; then
  failures+=("a partial record of $((beyond % size)) bytes is left behind the counted records")
fi
cp "$first" "$(station_log)" "$out/" 2>/dev/null

station_step="starting the station again with space back"
rm -f "$DEMO_RESULTS/filler"
sleep 2  # the fresh start's files are told from the first run's by their time
: > "$DEMO_STATION/sorvane.out"
station_launch
fresh() { local r; r=$(station_results); [ -n "$r" ] && [ "$r" != "$first" ]; }
for ((i = 0; i < 600; i++)); do fresh && break; station_running || break; station_pause 0.5; done
if fresh && station_wait_records 1 300; then
  say "the fresh start measures again: $(station_results)"
else
  failures+=("the fresh start saved no frame with space back")
  station_log_tail 30 >&2
fi
station_step="stopping sorvane"
station_stop 60
[ "$station_exit_code" = 0 ] || failures+=("the fresh start ended with $station_exit_code after SIGTERM")
{
  for f in "${failures[@]}"; do echo "FAIL: $f"; done
  [ ${#failures[@]} -eq 0 ] && echo "PASS"
} | tee "$out/summary.txt"
[ ${#failures[@]} -eq 0 ]
