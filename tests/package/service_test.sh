#!/bin/bash
# sorvane-service, what the station's units run, in an installed tree whose sorvane,
# positioner-sim and dbus-run-session are stand-ins that record how they were started: the macro
# and folder of the environment (blanks in both), the station's own bus configuration, a demo
# station's folders and positioner-sim, the station's exit status, SIGTERM passed on (to the
# station before its bus), the missing settings it refuses, the runtime folder it keeps to, and
# the failures after which it gives up.
#   service_test.sh <build folder>
set -uo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d "/tmp/sorvane service test.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL [$case_name]: $*" >&2; failures=$((failures + 1)); }

prefix="$work/installed tree"
wrapper=$prefix/libexec/sorvane/sorvane-service
mkdir -p "$prefix/bin" "$prefix/libexec/sorvane" "$prefix/share/sorvane/station-bus" "$work/path"
install -m 755 "$build/packaging/sorvane-service" "$wrapper"
printf '<busconfig>\n  <listen>unix:tmpdir=/tmp</listen>\n</busconfig>\n' > "$prefix/share/sorvane/station-bus/sorvane-station-bus.conf"
# The stand-ins write to $RECORD: sorvane its arguments, folder and environment, then waits for
# SIGTERM (STANDIN_EXIT: exits at once with that status instead).
cat > "$prefix/bin/sorvane" <<'STANDIN'
#!/bin/bash
{ printf 'arg=%s\n' "$@"; echo "cwd=$PWD"; echo "qpa=${QT_QPA_PLATFORM:-}"; echo "unattended=${SORVANE_UNATTENDED:-}"
  echo "config=${XDG_CONFIG_HOME:-}"; echo "bus=${STANDIN_BUS_CONFIG:-}"; echo "runtime=${XDG_RUNTIME_DIR:-}"
  echo "notify=${NOTIFY_SOCKET:-}"; echo "watchdog=${WATCHDOG_USEC:-}/${WATCHDOG_PID:-}"
  echo "close=${SORVANE_CLOSE_DEADLINE_MS:-}"; } > "$RECORD/sorvane"
[ -n "${STANDIN_EXIT:-}" ] && exit "$STANDIN_EXIT"
# Closing takes a while (files, devices): the bus must still be there meanwhile.
# STANDIN_TERM_EXIT: the status of that close (80: cut by its deadline).
trap 'echo terminated >> "$RECORD/sorvane"; sleep 0.5; echo station-closed >> "$RECORD/order"; exit "${STANDIN_TERM_EXIT:-0}"' TERM
while :; do sleep 0.1; done
STANDIN
cat > "$prefix/libexec/sorvane/positioner-sim" <<'STANDIN'
#!/bin/bash
printf '%s\n' "$*" > "$RECORD/positioner"
while [ $# -gt 0 ]; do [ "$1" = --link ] && touch "$2"; shift; done
trap 'echo ended >> "$RECORD/positioner"; exit 0' TERM
while :; do sleep 0.1; done
STANDIN
cat > "$work/path/dbus-run-session" <<'STANDIN'
#!/bin/bash
# Like dbus-run-session: ends on SIGTERM without passing it on (the bus is gone then).
case "$1" in --config-file=*) export STANDIN_BUS_CONFIG=${1#--config-file=}; shift ;; esac
[ "$1" = -- ] && shift
echo "bus-notify=${NOTIFY_SOCKET:-}" > "$RECORD/bus"
trap 'echo bus-ended >> "$RECORD/order"; exit 143' TERM
"$@" &
wait $!
STANDIN
chmod +x "$prefix/bin/sorvane" "$prefix/libexec/sorvane/positioner-sim" "$work/path/dbus-run-session"

station="$work/my station"
demo="$work/demo station"
mkdir -p "$station" "$demo/config"
touch "$station/run one.mac" "$demo/demo.mac"
cat > "$demo/station.env" <<EOF2
DEMO_STATION='$demo'
export XDG_CONFIG_HOME='$demo/config'
DEMO_POSITIONER_LINK='$demo/pos-com2'
DEMO_AZIMUTH=123.5
DEMO_ELEVATION=2
EOF2

touch "$work/settings.env"
# A settings file only root may read: the service manager read it (as root) and gave its settings;
# the station's user need not read it again.
install -m 000 /dev/null "$work/root only.env"
# name | SORVANE_MACRO | SORVANE_START_IN | how it ends (exit N: the station exits N; term: SIGTERM
# to the wrapper) | expected exit | expected text of its messages | the settings file the unit
# names (SORVANE_SERVICE_SETTINGS)
cases=(
  "no-macro||$station|exit 0|78|SORVANE_MACRO is not set|"
  "no-settings-file||$station|exit 0|78|there is no settings file $work/no such.env|$work/no such.env"
  "settings-name-no-macro||$station|exit 0|78|SORVANE_MACRO is not set|$work/settings.env"
  "settings-read-by-the-manager|$station/run one.mac|$station|exit 0|0||$work/root only.env"
  "no-folder|$station/run one.mac|$work/gone|exit 0|74|the working folder $work/gone does not exist|"
  "station-ends-well|$station/run one.mac|$station|exit 0|0||$work/settings.env"
  "station-fails|$station/run one.mac|$station|exit 3|3||"
  "macro-missing|$station/run one.mac|$station|exit 66|66||"
  "stopped|$station/run one.mac|$station|term|0||"
  "demo-stopped|$demo/demo.mac|$demo|term|0||"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r case_name macro start_in ending expected_exit expected_text settings <<<"$entry"
  record=$work/record-$case_name
  mkdir -p "$record"
  standin_exit=
  [ "$ending" != term ] && standin_exit=${ending#exit }
  env -i PATH="$work/path:/usr/bin:/bin" RECORD="$record" STANDIN_EXIT="$standin_exit" \
    ${macro:+SORVANE_MACRO="$macro"} SORVANE_START_IN="$start_in" ${settings:+SORVANE_SERVICE_SETTINGS="$settings"} \
    "$wrapper" > "$record/out" 2>&1 &
  pid=$!
  if [ "$ending" = term ]; then
    for _ in $(seq 100); do [ -s "$record/sorvane" ] && break; sleep 0.1; done
    kill -TERM "$pid"
  fi
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    fail "sorvane-service still runs after 10 s"
    kill -KILL "$pid"
  fi
  wait "$pid"
  status=$?
  [ "$status" -eq "$expected_exit" ] || fail "exit $status, expected $expected_exit: $(cat "$record/out")"
  if [ -n "$expected_text" ]; then
    grep -qF -- "$expected_text" "$record/out" || fail "its messages do not hold \"$expected_text\": $(cat "$record/out")"
  fi
  if [ "$expected_exit" -eq 78 ] || [ "$expected_exit" -eq 74 ]; then
    [ ! -e "$record/sorvane" ] || fail "started sorvane without its settings"
  else
    expected_args=$(printf 'arg=%s\n' "$macro" "-StartIn:$start_in")
    [ "$(grep '^arg=' "$record/sorvane")" = "$expected_args" ] ||
      fail "sorvane was started with $(grep '^arg=' "$record/sorvane" | tr '\n' ' '), not: $(tr '\n' ' ' <<<"$expected_args")"
    for line in "cwd=$start_in" "qpa=offscreen" "unattended=1" \
                "bus=$prefix/share/sorvane/station-bus/sorvane-station-bus.conf"; do
      grep -qxF -- "$line" "$record/sorvane" || fail "sorvane did not run with $line: $(cat "$record/sorvane")"
    done
  fi
  if [ "$ending" = term ]; then
    grep -qx terminated "$record/sorvane" || fail "sorvane never had the SIGTERM"
    # The station closes while its bus is there: the bus ends after it, if it is ended at all.
    order=$(tr '\n' ' ' < "$record/order" 2>/dev/null)
    case "$order" in "station-closed "*) ;; *) fail "the stop did not end the station before its bus: ${order:-nothing recorded}" ;; esac
  fi
  case "$case_name" in
    demo-*)
      grep -qxF "config=$demo/config" "$record/sorvane" || fail "sorvane did not have the demo station's folders"
      grep -qF -- "--link $demo/pos-com2 --azimuth 123.5 --elevation 2" "$record/positioner" 2>/dev/null ||
        fail "positioner-sim was not started on the demo's link"
      grep -qx ended "$record/positioner" 2>/dev/null || fail "positioner-sim outlived the station" ;;
    *) [ ! -e "$record/positioner" ] || fail "started positioner-sim for a station that is not the demo" ;;
  esac
  [ "$failures" -eq 0 ] && echo "ok: $case_name"
done

# Under systemd: the runtime folder (RUNTIME_DIRECTORY) is Qt's runtime folder and holds the bus's
# socket, and failures (not stops) are counted there; the limit-th failure within the interval
# ends the service with 79, a clean stop forgets the earlier ones.
case_name=runtime-folder
runtime="$work/run time"
mkdir -p "$runtime"
record=$work/record-$case_name
mkdir -p "$record"
run_service() # STANDIN_EXIT (empty: stop with SIGTERM) [VARIABLE=VALUE...]; prints the exit status
{
  local ending=$1
  shift
  env -i PATH="$work/path:/usr/bin:/bin" RECORD="$record" STANDIN_EXIT="$ending" RUNTIME_DIRECTORY="$runtime" \
    SORVANE_FAILURE_LIMIT=3 SORVANE_MACRO="$station/run one.mac" "$@" "$wrapper" >> "$record/out" 2>&1 &
  local pid=$!
  if [ -z "$ending" ]; then
    for _ in $(seq 100); do [ -s "$record/sorvane" ] && break; sleep 0.1; done
    kill -TERM "$pid"
  fi
  wait "$pid"
  echo $?
  mv -f "$record/sorvane" "$record/sorvane.last" 2>/dev/null
}
statuses=
for ending in 3 "" 3 3 3; do statuses+="$(run_service "$ending") "; done
[ "$statuses" = "3 0 3 3 79 " ] || fail "the runs ended with $statuses, not 3 0 3 3 79: $(cat "$record/out")"
grep -qF "failed 3 times within 600 s (last with status 3): not restarted again" "$record/out" ||
  fail "the service did not say that it gives up: $(cat "$record/out")"
# A failure at the start (no working folder, 74) counts like the station's own.
statuses=
for ending in 3 3; do statuses+="$(run_service "$ending") "; done
statuses+="$(run_service 0 SORVANE_START_IN="$work/gone") "
[ "$statuses" = "3 3 79 " ] || fail "the runs ended with $statuses, not 3 3 79 (74 at the start not counted): $(cat "$record/out")"
# A full disk (71) is restarted for ever: it neither counts as a failure nor forgets the earlier
# ones, so the failures around it still give up at the limit.
statuses=
for ending in 3 71 71 71 71 3 71 3; do statuses+="$(run_service "$ending") "; done
[ "$statuses" = "3 71 71 71 71 3 71 79 " ] ||
  fail "the runs ended with $statuses, not 3 71 71 71 71 3 71 79 (71 not counted): $(cat "$record/out")"
grep -qF "status 71 (nothing stored: a full disk); not counted as a failure" "$record/out" ||
  fail "the service did not say why 71 is not counted: $(cat "$record/out")"
# A stop while the service manager awaits the restart runs nothing of the service: the next start,
# later than the restart would have come (SORVANE_RESTART_SEC and a grace), counts anew; the
# restart itself counts on.
now=$(date +%s)
printf '%s\n' $((now - 100)) $((now - 60)) > "$runtime/failures"
status=$(run_service 3 SORVANE_RESTART_SEC=30)
tail -n 1 "$record/out" | grep -F "status 3 (failure 1 of 3" > /dev/null || fail "a start after a stop went on counting: $(tail -n 1 "$record/out")"
printf '%s\n' $((now - 100)) $((now - 31)) > "$runtime/failures"
status=$(run_service 3 SORVANE_RESTART_SEC=30)
[ "$status" = 79 ] || fail "a restart 31 s after a failure (RestartSec 30) did not count on: exit $status: $(tail -n 2 "$record/out")"
# A stop: the station's close has the stop timeout less the service's own 20 s; a close cut by
# its deadline ends the service with its status (80), and the count starts anew after it too.
printf '%s\n' $((now - 50)) > "$runtime/failures"
status=$(run_service "" SORVANE_STOP_TIMEOUT_SEC=120 STANDIN_TERM_EXIT=80)
[ "$status" = 80 ] || fail "a stop whose close was cut ended the service with $status, not 80"
[ ! -e "$runtime/failures" ] || fail "a stop left the record of failures"
grep -qxF "close=100000" "$record/sorvane.last" || fail "the station's close deadline is not the stop timeout less 20 s: $(grep close= "$record/sorvane.last")"
run_service "" > /dev/null
grep -qxF "close=70000" "$record/sorvane.last" || fail "the close deadline without a stop timeout is not systemd's 90 s less 20 s: $(grep close= "$record/sorvane.last")"
env -i PATH="$work/path:/usr/bin:/bin" RECORD="$record" STANDIN_EXIT=0 RUNTIME_DIRECTORY="$runtime" \
  NOTIFY_SOCKET="$runtime/notify" WATCHDOG_USEC=120000000 WATCHDOG_PID=$$ SORVANE_MACRO="$station/run one.mac" \
  "$wrapper" >> "$record/out" 2>&1
# Only the station may tell systemd it is ready (the bus daemon would at once); it feeds the
# watchdog, whose period it has without the main process's id (which is not its own).
grep -qxF "notify=$runtime/notify" "$record/sorvane" || fail "the station does not have the notification socket"
grep -qxF "watchdog=120000000/" "$record/sorvane" || fail "the station does not have the watchdog alone: $(grep watchdog= "$record/sorvane")"
grep -qxF "bus-notify=" "$record/bus" || fail "the bus has the notification socket: $(cat "$record/bus")"
grep -qxF "runtime=$runtime" "$record/sorvane" || fail "Qt's runtime folder is not the service's: $(grep runtime= "$record/sorvane")"
grep -qxF "bus=$runtime/station-bus.conf" "$record/sorvane" || fail "the bus does not use the runtime folder's configuration"
grep -qF "<listen>unix:dir=$runtime</listen>" "$runtime/station-bus.conf" 2>/dev/null ||
  fail "the bus does not listen in the runtime folder: $(grep listen "$runtime/station-bus.conf" 2>&1)"
leftovers=$(ls "$runtime" | grep -v -x -e station-bus.conf -e failures)
[ -z "$leftovers" ] || fail "the runs left files in the runtime folder: $leftovers"
[ "$failures" -eq 0 ] && echo "ok: $case_name"

if [ "$failures" -ne 0 ]; then echo "$failures failure(s)" >&2; exit 1; fi
