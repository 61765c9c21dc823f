#!/usr/bin/env bash
# The station's own files touched from outside while the live demo station runs unattended (as
# a service runs it), each case a fresh start of the same station on one session bus:
#   file-size limit   prlimit --fsize on the running station, just above its data file: the
#                     write past it fails, the run stops saying so ("Stop since ..."), the station
#                     ends with 75 (not killed by SIGXFSZ) and the data file holds whole frames;
#   active.rad        replaced while it runs by a FIFO, a symbolic link and a hard link to
#                     another program's file, and another file renamed over it: the station says
#                     so within a minute, writes nothing into what was put there, makes a file
#                     of its own at the name (not for a FIFO), and ends on SIGTERM with 0 in 30 s;
#   forged leftover   an operator's ".sv~notes.creating" (55 bytes, an hour old) in the results
#                     folder at the start: kept, and the station says why.
#   scripts/campaigns/station-files.sh [--watchdog SECONDS] [ROUNDS (1)]
#       --watchdog SECONDS   WATCHDOG_USEC of that period, as a service manager's watchdog sets
#                            it: a stopped run ends the station after half of it, not after half
#                            the watch's own 120 s (the file-size case's wait: a minute without)
# Results in build/campaigns/station-files/ (table.txt). Exit 1 when a case failed, 77 when the
# build cannot run a live station. SORVANE_PROGRAM: the program run (the build's sorvane by
# default: another build's, to compare), with the build's simulators and demo station.
set -uo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$here/build}
. "$here/scripts/lib/station.sh"
station_in_bus "$0" "$@"
program=${SORVANE_PROGRAM:-$build/app/main/sorvane}
[ -x "$program" ] || { echo "station-files: $program is missing (build first)" >&2; exit 77; }
station_program=$program

usage="usage: station-files.sh [--watchdog SECONDS] [ROUNDS]"
unset WATCHDOG_USEC WATCHDOG_PID NOTIFY_SOCKET
if [ "${1:-}" = --watchdog ]; then
  [[ "${2:-}" =~ ^[1-9][0-9]*$ ]] || { echo "$usage" >&2; exit 2; }
  station_watchdog "$2"
  shift 2
fi
rounds=${1:-1}
[[ "$rounds" =~ ^[1-9][0-9]*$ ]] || { echo "$usage" >&2; exit 2; }
out=${CAMPAIGNS_DIR:-$build/campaigns}/station-files
rm -rf "$out"
mkdir -p "$out"
station_prepare "$out/station" --interval 2 --time-scale 50 --no-positioner > "$out/prepare.txt" 2>&1 || {
  cat "$out/prepare.txt" >&2; exit 1; }
trap station_cleanup EXIT
rad=$DEMO_STATION/active.rad
victim=$out/victim.txt
failures=0
table=$out/table.txt
printf '%-32s | %-5s | %-7s | %s\n' "case" "exit" "seconds" "the station said / what was found" | tee "$table"
row() {
  printf '%-32s | %-5s | %-7s | %s%s\n' "$1" "$2" "$3" "$4" "${5:+  [$5]}" | tee -a "$table"
  [ -z "${5:-}" ] || failures=$((failures + 1))
}

# The station's first line holding the text, with the station's folder shortened.
said() { cat "$(station_log)" "$DEMO_STATION/sorvane.out" 2>/dev/null | grep -F -m1 -- "$1" | sed "s|$DEMO_STATION/|S/|g" | cut -c1-150; }

# A fresh start: no results, no definition file, the other program's file as it was.
launch() {
  rm -rf "$DEMO_RESULTS" "$DEMO_LOGS" "$rad"
  mkdir -p "$DEMO_RESULTS"
  : > "$DEMO_STATION/sorvane.out"
  printf 'notes of another program, not a station\n' > "$victim"
  station_launch
}

# Waits until the newest results file holds n records (and so the data file n frames).
wait_records() {
  station_wait_records "$1" 120 || { station_skip_without_live_collection; return 1; }
}

# The size of a file once it has stopped growing for a moment (between two frames).
settled_size() {
  local a b
  a=$(stat -c %s "$1" 2>/dev/null || echo 0)
  for _ in $(seq 100); do
    sleep 0.3
    b=$(stat -c %s "$1" 2>/dev/null || echo 0)
    [ "$a" = "$b" ] && { echo "$a"; return; }
    a=$b
  done
  echo "$a"
}

# Ends the station as a service manager does; seconds it took in stop_seconds.
stop() {
  local start=$SECONDS
  station_stop 60
  stop_seconds=$((SECONDS - start))
}

for round in $(seq "$rounds"); do
  # 1. The file-size limit on the running station, 10,000 bytes above its data file.
  launch
  if ! wait_records 2; then
    row "file-size limit, round $round" "-" "-" "no two frames saved: $(station_log_tail 5 | tail -1)" "NO RUN"
  else
    data=$(station_newest "$DEMO_RESULTS" '*.dat')
    first=$(settled_size "$data")
    # One frame more: the difference is a frame's length.
    for _ in $(seq 600); do
      [ "$(stat -c %s "$data" 2>/dev/null || echo 0)" -gt "$first" ] && break
      station_running || break
      sleep 0.1
    done
    second=$(settled_size "$data")
    frame=$((second - first))
    limit=$((second + 10000))
    prlimit --pid "$station_sorvane" --fsize=$limit:$limit
    start=$SECONDS
    for _ in $(seq 1200); do station_running || break; sleep 0.1; done
    ended=$((SECONDS - start))
    stop
    size=$(stat -c %s "$data")
    verdict=
    [ "$station_exit_code" = 75 ] || verdict="EXIT $station_exit_code"
    line=$(said "Stop since")
    [ -n "$line" ] || verdict="${verdict:+$verdict, }NO STOP SAID"
    if [ "$frame" -le 0 ] || [ $(( (size - second) % frame )) -ne 0 ]; then
      verdict="${verdict:+$verdict, }PARTIAL FRAME ($(( (size - second) % (frame > 0 ? frame : 1) )) bytes past the last whole one)"
    fi
    row "file-size limit, round $round" "$station_exit_code" "$ended" "${line:-nothing} (data file $size bytes, frames of $frame)" "$verdict"
  fi

  # 2-5. active.rad replaced while the station runs.
  for swap in fifo symlink hard-link renamed-in; do
    launch
    if ! wait_records 2; then
      row "active.rad: $swap, round $round" "-" "-" "no two frames saved" "NO RUN"
      continue
    fi
    cp "$victim" "$out/victim.before"
    # Made beside it and renamed over it: with the name gone for a moment the station could make
    # its own file there again before the planted one (and the plant would fail).
    rm -f "$rad.new"
    case "$swap" in
      fifo) mkfifo "$rad.new" ;;
      symlink) ln -s "$victim" "$rad.new" ;;
      hard-link) ln "$victim" "$rad.new" ;;
      renamed-in) cp "$victim" "$rad.new" ;;
    esac
    # Its number before the rename (which keeps it): looked at after it, the station may already
    # have put its own file there.
    planted=$(stat -c %i "$rad.new")
    mv -T "$rad.new" "$rad"
    start=$SECONDS
    station_wait_log "was replaced while the station ran" 60
    noticed=$((SECONDS - start))
    line=$(said "was replaced while the station ran")
    stop
    verdict=
    [ -n "$line" ] || verdict="UNSAID"
    [ "$station_exit_code" = 0 ] && [ "$stop_seconds" -le 30 ] ||
      verdict="${verdict:+$verdict, }ENDED WITH $station_exit_code AFTER $stop_seconds S"
    cmp -s "$victim" "$out/victim.before" || verdict="${verdict:+$verdict, }VICTIM WRITTEN"
    if [ "$swap" != fifo ]; then
      # A file of the station's own at the name again, not the one put there.
      if [ -L "$rad" ] || ! [ -f "$rad" ] || [ "$(stat -c %h "$rad")" != 1 ] || [ "$(stat -c %i "$rad")" = "$planted" ] ||
         [ "$(head -c 24 "$rad")" != "Remote Access Definition" ]; then
        verdict="${verdict:+$verdict, }NO FILE OF ITS OWN ($(stat -c '%F, %h links, inode %i' "$rad" 2>&1); planted $planted)"
      fi
    fi
    row "active.rad: $swap, round $round" "$station_exit_code" "$stop_seconds" "${line:-nothing in $noticed s}" "$verdict"
  done

  # 6. An operator's file named as the writer names its temporary files, at the start.
  rm -rf "$DEMO_RESULTS"
  mkdir -p "$DEMO_RESULTS"
  forged=$DEMO_RESULTS/.sv~notes.creating
  printf 'the operator keeps notes on this station in this file.\n' > "$forged"
  touch -d '1 hour ago' "$forged"
  cp "$forged" "$out/forged.before"
  rm -rf "$DEMO_LOGS" "$rad"
  : > "$DEMO_STATION/sorvane.out"
  station_launch
  wait_records 1
  line=$(said ".sv~notes.creating")
  stop
  verdict=
  cmp -s "$forged" "$out/forged.before" || verdict="REMOVED"
  [[ "$line" == *"Kept "* ]] || verdict="${verdict:+$verdict, }NOT SAID WHY"
  row "forged leftover, round $round" "$station_exit_code" "$stop_seconds" "${line:-nothing}" "$verdict"
done

echo "program: $program" | tee -a "$table"
if [ "$failures" -gt 0 ]; then
  echo "station-files: $failures case(s) failed" | tee -a "$table" >&2
  exit 1
fi
echo "station-files: every case said, every file kept" | tee -a "$table"
