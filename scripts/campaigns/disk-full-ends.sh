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
#     the short form: the built station outside a service manager, a notification socket read
#     throughout as a service manager reads it. Needs to mount (root, or sudo without a
#     password): otherwise it says so and skips (exit 77). Results in
#     build/campaigns/disk-full-ends[-no-watchdog]/.
#   scripts/campaigns/disk-full-ends.sh --systemd UNIT RESULTS_FOLDER [RESTARTS (3)] [TMPFS_MB (16)]
#     the long form, as root where systemd runs the installed unit (sorvane@USER.service) whose
#     station stores its results in RESULTS_FOLDER: the unit stopped, a tmpfs mounted on that
#     folder, the unit started and the tmpfs filled after its third record. Its main process must
#     end with 71 (ExecMainStatus, the journal), the journal naming the disk and the count of
#     frames not stored, StatusText having said that frames were not stored; systemd must restart
#     it RESTARTS times while the disk stays full without sorvane-service giving up (79: with a
#     SORVANE_FAILURE_LIMIT below RESTARTS in the settings, ends counted as failures show); the
#     results files must hold every record stored before the fill and read whole (rlt-check: the
#     installed one, or RLT_CHECK); and once the filler is removed the unit must store a frame
#     again with no restart asked for. The unit is stopped and the tmpfs unmounted at the end.
#     Skipped (77) where systemd does not run or the folder cannot be mounted on. Reports in
#     /var/tmp/sorvane-campaigns/disk-full-ends-systemd/ (CAMPAIGNS_DIR for another folder).
# The long form runs in a clean Debian root booted with systemd-nspawn:
#   SORVANE_PACKAGE_DISK_FULL_ENDS=1 scripts/package-test.sh      (as root)
set -uo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$here/build}

# --- shared by both forms -------------------------------------------------------------------
# The station's line as it ends on a full disk (an extended regular expression), for the results
# folder it stores in.
ends_line_pattern() # FOLDER
{
  printf '%s' "no frame was stored for the watch's period \\(the disk holding $1 is full: [0-9]+ frames? not stored since [0-9]{2}:[0-9]{2}:[0-9]{2}\\); ending with exit status 71"
}
# What STATUS= begins with while the frames are not stored in FOLDER.
not_stored_status() { printf '%s' "Frames are not stored: the disk holding $1 is full: "; }
# Fills the disk of FOLDER (FOLDER/filler): less than the station's 500,000-byte floor is left.
fill_disk() # FOLDER
{
  local free_kb
  free_kb=$(df -k --output=avail "$1" | tail -1)
  fallocate -l $(( (free_kb - 200) * 1024 )) "$1/filler" 2>/dev/null ||
    dd if=/dev/zero of="$1/filler" bs=1k count=$((free_kb - 200)) status=none
}
# What is wrong with the records of a file that held RECORDS_FULL when the disk filled and holds
# RECORDS_END now (a record may have been on its way when the disk filled): a line, or nothing.
records_fault() # RECORDS_FULL RECORDS_END
{
  if [ -z "$2" ] || [ "$2" -lt "$1" ] || [ "$2" -gt $(($1 + 1)) ]; then
    echo "the results file holds ${2:-no} records, not the $1 stored before the fill"
  fi
}
# What is wrong with a results file as rlt-check's REPORT of it (and its exit STATUS) tells: a
# record that does not read, a partial record behind the counted ones; a line each.
report_faults() # STATUS REPORT
{
  local size beyond
  [ "$1" -eq 0 ] || echo "rlt-check: $(grep 'does not read' "$2")"
  size=$(awk '/^record size:/ {print $3}' "$2")
  beyond=$(awk '/^beyond count:/ {print $3}' "$2")
  if [ -n "$beyond" ] && [ -n "$size" ] && [ $((beyond % size)) -ne 0 ]; then
    echo "a partial record of $((beyond % size)) bytes is left behind the counted records"
  fi
}

# --- the long form: the installed unit under systemd ----------------------------------------
if [ "${1:-}" = --systemd ]; then
  usage="usage: disk-full-ends.sh --systemd UNIT RESULTS_FOLDER [RESTARTS (3)] [TMPFS_MB (16)]"
  unit=${2:?$usage}
  results_dir=${3:?$usage}
  restarts_wanted=${4:-3}
  size_mb=${5:-16}
  if ! [[ "$restarts_wanted" =~ ^[1-9][0-9]*$ ]] || ! [[ "$size_mb" =~ ^[1-9][0-9]*$ ]]; then
    echo "$usage" >&2
    exit 2
  fi
  results_dir=${results_dir%/}
  state=$(systemctl is-system-running 2>/dev/null)
  if [ "$state" != running ] && [ "$state" != degraded ]; then
    echo "SKIP: systemd does not run here" >&2
    exit 77
  fi
  [ -d "$results_dir" ] || { echo "no results folder $results_dir" >&2; exit 1; }
  if mountpoint -q "$results_dir"; then
    echo "$results_dir is a mount point already: the campaign mounts its own tmpfs there" >&2
    exit 1
  fi
  rlt_check=${RLT_CHECK:-}
  for candidate in /usr/libexec/sorvane/rlt-check "$(command -v rlt-check 2>/dev/null)" "$build/tools/rlt-check/rlt-check"; do
    [ -n "$rlt_check" ] && break
    [ -n "$candidate" ] && [ -x "$candidate" ] && rlt_check=$candidate
  done
  [ -n "$rlt_check" ] || { echo "no rlt-check (the package installs /usr/libexec/sorvane/rlt-check; RLT_CHECK names another)" >&2; exit 1; }
  out=${CAMPAIGNS_DIR:-/var/tmp/sorvane-campaigns}/disk-full-ends-systemd
  rm -rf "$out"
  mkdir -p "$out"

  prop() { systemctl show -p "$1" --value "$unit"; }
  # A time span as systemctl shows it ("2min", "20s", "1min 30s", "500ms"; a bare number is in
  # microseconds) in whole seconds.
  seconds()
  {
    awk -v span="$1" 'BEGIN {
      n = split(span, parts, " ")
      for (i = 1; i <= n; i++) {
        if (!match(parts[i], /^[0-9.]+/)) continue
        value = substr(parts[i], 1, RLENGTH); unit = substr(parts[i], RLENGTH + 1)
        if (unit == "" || unit == "us") total += value / 1000000
        else if (unit == "ms") total += value / 1000
        else if (unit == "s") total += value
        else if (unit == "min") total += value * 60
        else if (unit == "h") total += value * 3600
        else if (unit == "d") total += value * 86400
      }
      printf "%d", total
    }'
  }
  journal() { journalctl -q --no-pager -o cat -u "$unit" --since "@$1"; } # SINCE
  # The results files, oldest first.
  results_files() { find "$results_dir" -maxdepth 1 -name '*.rlt' -printf '%T@ %p\n' 2>/dev/null | sort -n | cut -d' ' -f2-; }
  records_of() { "$rlt_check" "$1" 2>/dev/null | awk '/^records:/ { print $2; exit }'; }
  all_records()
  {
    local file total=0 n
    while IFS= read -r file; do n=$(records_of "$file"); total=$((total + ${n:-0})); done < <(results_files)
    echo "$total"
  }
  # Each results file read whole by rlt-check (its report in $out); what is wrong, a line each
  # naming the file. A start while the disk is full makes a file that counts no record: nothing
  # may follow its header either.
  files_faults() # TAG
  {
    local file report status beyond
    while IFS= read -r file; do
      report=$out/rlt-check-$1-$(basename "$file").txt
      status=0
      "$rlt_check" "$file" > "$report" 2>&1 || status=$?
      {
        report_faults "$status" "$report"
        beyond=$(awk '/^beyond count:/ {print $3}' "$report")
        if grep -qx 'records: 0' "$report" && [ -n "$beyond" ]; then
          echo "$beyond bytes follow a header that counts no record"
        fi
      } | sed "s|^|$(basename "$file"): |"
    done < <(results_files)
  }
  failures=()
  pass() { echo "PASS: $*"; }
  fail() { echo "FAIL: $*"; failures+=("$*"); }

  restart=$(seconds "$(prop RestartUSec)")
  systemctl stop "$unit"
  systemctl reset-failed "$unit" 2>/dev/null
  mounted=
  # shellcheck disable=SC2317  # the EXIT trap's
  cleanup()
  {
    local status=$?
    systemctl stop "$unit" 2>/dev/null
    if [ -n "$mounted" ]; then
      umount "$results_dir" 2>/dev/null || umount -l "$results_dir" ||
        echo "the tmpfs on $results_dir could not be unmounted" >&2
    fi
    exit "$status"
  }
  trap cleanup EXIT
  trap 'exit 143' TERM INT
  # The tmpfs has the folder's owner and mode: the unit's user writes there as before.
  read -r uid gid mode < <(stat -c '%u %g %a' "$results_dir")
  if ! mount -t tmpfs -o "size=${size_mb}m,mode=$mode,uid=$uid,gid=$gid" tmpfs "$results_dir" 2> "$out/mount.err"; then
    echo "SKIP: cannot mount a tmpfs on $results_dir here ($(head -c 200 "$out/mount.err" | tr "\n" " ")); run as root where mounts may be made" >&2
    exit 77
  fi
  mounted=1

  # --- to the third record, then the disk full
  started=$(date +%s)
  if ! systemctl start "$unit"; then
    fail "systemctl start $unit was refused: $(journal "$started" | tail -n 5 | tr '\n' ' ')"
    exit 1
  fi
  # The watchdog's period as the running unit has it (a stopped one shows none). The station's
  # watch looks over that period, or over its own of 120 s without one.
  watchdog=$(seconds "$(prop WatchdogUSec)")
  period=$watchdog
  [ "$period" -gt 0 ] || period=120
  echo "a tmpfs of $size_mb MB on $results_dir; $unit: WatchdogSec $watchdog s (0: none, the watch looks over 120 s), RestartSec $restart s"
  first=
  deadline=$(( started + 300 ))
  while [ "$(date +%s)" -lt "$deadline" ]; do
    first=$(results_files | tail -n 1)
    [ -n "$first" ] && [ "$(records_of "$first")" -ge 3 ] 2>/dev/null && break
    [ "$(prop ActiveState)" != failed ] || break
    first=
    sleep 0.5
  done
  if [ -z "$first" ]; then
    fail "$unit stored no three records within 300 s: $(prop ActiveState), $(journal "$started" | tail -n 5 | tr '\n' ' ')"
    exit 1
  fi
  restarts_before=$(prop NRestarts)
  fill_disk "$results_dir"
  filled=$(date +%s)
  records_full=$(records_of "$first")
  echo "$records_full records in $first after $(( filled - started )) s; the results folder filled ($(df -k --output=avail "$results_dir" | tail -1) kB left)"

  # --- the end with 71, and STATUS= before it
  said=
  ended=
  end_status=
  bound=$(( 3 * period + restart + 120 ))
  while [ $(( $(date +%s) - filled )) -lt "$bound" ]; do
    text=$(prop StatusText)
    case "$text" in "$(not_stored_status "$results_dir")"*) [ -n "$said" ] || said=$text ;; esac
    sub=$(prop SubState)
    if [ "$(prop NRestarts)" != "$restarts_before" ] || [ "$sub" = auto-restart ] || [ "$sub" = failed ] || [ "$sub" = dead ]; then
      ended=$(( $(date +%s) - filled ))
      [ "$(prop NRestarts)" != "$restarts_before" ] || end_status=$(prop ExecMainStatus)
      break
    fi
    sleep 0.3
  done
  sleep 1  # the journal of the end
  line=$(journal "$filled" | grep -a -m1 "The unattended run cannot go on")
  exited=$(journal "$filled" | grep -aoE 'Main process exited, code=[a-z]+, status=[0-9]+' | head -n 1 | grep -oE '[0-9]+$')
  echo "  ${line:-(no line in the journal)}"
  echo "  systemd: main process exited with ${exited:-?}; ExecMainStatus ${end_status:-(not seen before the restart)}"
  if [ -z "$ended" ]; then
    fail "$unit still runs $bound s after its results disk filled ($(prop ActiveState) $(prop SubState))"
  elif [ "$exited" = 71 ] && [ "${end_status:-71}" = 71 ] && grep -qE "$(ends_line_pattern "$results_dir")" <<<"$line"; then
    pass "the main process ended with 71, $ended s after the fill; the journal names the full disk and the count: $(grep -oE '[0-9]+ frames? not stored' <<<"$line")"
  else
    fail "the end after the fill: status ${exited:-none} (ExecMainStatus ${end_status:-unseen}), line: ${line:-none}"
  fi
  if [ -n "$said" ]; then
    pass "StatusText said so before the end: $said"
  else
    fail "StatusText never said that frames were not stored (last: $(prop StatusText))"
  fi

  # --- restarts while the disk stays full
  bound=$(( restarts_wanted * (period + restart + 90) ))
  while [ "$(prop NRestarts)" -lt $(( restarts_before + restarts_wanted )) ] && [ $(( $(date +%s) - filled )) -lt "$bound" ]; do
    [ "$(prop ActiveState)" != failed ] || break
    sleep 1
  done
  sleep 1
  restarts=$(( $(prop NRestarts) - restarts_before ))
  statuses=$(journal "$filled" | grep -aoE 'Main process exited, code=[a-z]+, status=[0-9]+' | grep -oE '[0-9]+$' | paste -sd ' ')
  not_counted=$(journal "$filled" | grep -acF 'with status 71 (nothing stored: a full disk); not counted as a failure')
  gave_up=$(journal "$filled" | grep -aE 'not restarted again|failure [0-9]+ of' | head -n 2 | paste -sd ' ')
  echo "  while full: $restarts restarts in $(( $(date +%s) - filled )) s, ends with ${statuses:-nothing}; $not_counted said not counted; $(prop ActiveState) $(prop SubState)"
  others=$(tr ' ' '\n' <<<"$statuses" | grep -vx -e 71 -e '' | paste -sd ' ')
  if [ "$restarts" -ge "$restarts_wanted" ] && [ "$(prop ActiveState)" != failed ] && [ -z "$gave_up" ] &&
     [ -n "$statuses" ] && [ -z "$others" ]; then
    pass "systemd restarted it $restarts times with the disk full, each end 71, and sorvane-service did not give up"
  else
    fail "the restarts with the disk full: $restarts of $restarts_wanted, ends with ${statuses:-nothing}, $(prop ActiveState)${gave_up:+; $gave_up}"
  fi

  # --- the records stored before the fill
  records_end=$(records_of "$first")
  mapfile -t faults < <(records_fault "$records_full" "$records_end"; files_faults full)
  if [ ${#faults[@]} -eq 0 ]; then
    pass "$(basename "$first") holds $records_end records ($records_full when the disk filled); the $(results_files | wc -l) results file(s) read whole"
  else
    for f in "${faults[@]}"; do fail "$f"; done
  fi

  # --- space back: a frame again, no restart asked for
  before=$(all_records)
  rm -f "$results_dir/filler"
  back=$(date +%s)
  restarts_back=$(prop NRestarts)
  bound=$(( 3 * (period + restart) + 120 ))
  stored=
  while [ $(( $(date +%s) - back )) -lt "$bound" ]; do
    [ "$(all_records)" -gt "$before" ] && { stored=$(( $(date +%s) - back )); break; }
    [ "$(prop ActiveState)" != failed ] || break
    sleep 1
  done
  if [ -n "$stored" ]; then
    pass "a frame stored again $stored s after the space came back ($(results_files | tail -n 1)), with no restart asked for (systemd's restarts meanwhile: $(( $(prop NRestarts) - restarts_back )))"
  else
    fail "no frame stored in the $(( $(date +%s) - back )) s after the space came back: $(prop ActiveState) $(prop SubState)$(journal "$back" | tail -n 3 | sed 's/^/; /' | paste -sd '')"
  fi

  # --- the stop, and every file once more
  systemctl stop "$unit"
  echo "  stopped: $(prop Result), ExecMainStatus $(prop ExecMainStatus)"
  mapfile -t faults < <(records_fault "$records_full" "$(records_of "$first")"; files_faults end)
  if [ ${#faults[@]} -eq 0 ]; then
    pass "after the stop the $(results_files | wc -l) results file(s) read whole, $(basename "$first") with its records"
  else
    for f in "${faults[@]}"; do fail "after the stop: $f"; done
  fi
  results_files | while IFS= read -r file; do cp "$file" "$out/"; done
  { for f in "${failures[@]}"; do echo "FAIL: $f"; done
    [ ${#failures[@]} -eq 0 ] && echo "PASS"; } > "$out/summary.txt"
  if [ ${#failures[@]} -eq 0 ]; then
    echo "PASS: the full disk under $unit: ended with 71, restarted $restarts times without giving up, stored again with space back"
  else
    echo "FAIL: ${#failures[@]} check(s) of the full disk under $unit"
  fi
  [ ${#failures[@]} -eq 0 ]
  exit
fi

# --- the short form: the built station outside a service manager -----------------------------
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
fill_disk "$DEMO_RESULTS"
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
grep -qE "$(ends_line_pattern "$DEMO_RESULTS")" <<<"$line" || failures+=("the line does not name the disk, the count and since when")
grep -qF "STATUS=$(not_stored_status "$DEMO_RESULTS")" "$out/notified.txt" ||
  failures+=("STATUS= never said that frames were not stored")
records_end=$(station_records "$first")
say "records: $records_full when the disk filled, ${records_end:-none} at the end"
rlt_status=0
"$build/tools/rlt-check/rlt-check" "$first" > "$out/rlt-check.txt" || rlt_status=$?
mapfile -t faults < <(records_fault "$records_full" "$records_end"; report_faults "$rlt_status" "$out/rlt-check.txt")
failures+=("${faults[@]}")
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
