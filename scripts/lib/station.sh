# shellcheck shell=bash
# Shell functions that run the demo station without a window, for scripts/run.sh --headless and
# the campaigns (sourced, not run). The caller sets `build` (the build folder) and runs inside
# the station's session bus (station_in_bus re-runs the caller there).
#
#   station_in_bus "$0" "$@"        re-runs the calling script inside a session bus that starts
#                                   the simulators and tovadrex on demand (once)
#   station_prepare DIR [options]   writes a demo station into DIR (make_demo_station options)
#                                   and takes its environment
#   station_start_positioner        positioner-sim on the station's COM2 link, at the aim
#   station_launch                  sorvane on the station's macro, unattended and offscreen
#                                   (with STATION_PRELOAD as its LD_PRELOAD when set; the
#                                   program in station_program, the build's by default)
#   station_watchdog SECONDS        a service manager's watchdog period for the stations launched
#                                   after it, and no socket to feed it to (run outside one)
#   station_log / station_results   the run's status log / results file (empty until there)
#   station_follow_log              prints the status log's lines as they come
#   station_frames_started          "Starting data collection for frame" lines of the log
#   station_wait_log TEXT SECONDS   waits until the log holds TEXT (fixed string); 1 when the
#                                   time ran out or sorvane ended; exit 77 when the build
#                                   cannot run a live document
#   station_stop [SECONDS]          SIGTERM, then waits; SIGKILL after SECONDS (30); the exit
#                                   code in station_exit_code
#   station_server_pid NAME         the process that owns a bus name now (empty if none)
#   station_wait_bus_started_gone SECONDS
#                                   waits until no simulator the bus started (--bus-activated)
#                                   owns a station name; 1 when the time ran out, the ones
#                                   left in station_bus_started ("NAME:PID" words)
#   station_rss_kb                  sorvane's VmRSS in kB
#   station_rss_parts_kb            "VmRSS,RssAnon,RssFile" of sorvane, in kB
#   station_pause SECONDS           sleeps (fractions too) without starting a process
#   station_cleanup                 ends what this script started (by process id)
#   station_exit STATUS             the EXIT trap of scripts/run.sh's scripts: station_cleanup,
#                                   then, for a failure, a line naming the step (station_step)

station_pids=()
station_step=

station_bus_config() { echo "$build/simulators/bus/sorvane-station-bus.conf"; }

station_in_bus()
{
  if [ -n "${SORVANE_STATION_BUS:-}" ]; then return 0; fi
  local config
  config=$(station_bus_config)
  if [ ! -f "$config" ]; then
    echo "SKIP: no station bus configuration ($config): build first" >&2
    exit 77
  fi
  export SORVANE_STATION_BUS=1
  # The bus's own lines (each service it starts, its file-descriptor limit) are not the
  # station's: they stay out of the terminal unless STATION_BUS_LINES=1.
  if [ "${STATION_BUS_LINES:-0}" = 1 ]; then
    exec dbus-run-session --config-file="$config" -- bash "$@"
  fi
  exec dbus-run-session --config-file="$config" -- bash "$@" \
    2> >(grep --line-buffered -v -E '^dbus-daemon\[[0-9]+\]: |Failed to set fd limit' >&2)
}

station_prepare()
{
  local dir=$1
  shift
  "$build/data/demo-station/make_demo_station" "$dir" "$build" "$here/data/demo-station/demo.mac" "$@"
  # shellcheck disable=SC1091
  . "$dir/station.env"
  export QT_QPA_PLATFORM=offscreen SORVANE_UNATTENDED=1
  # The servers the bus starts from now on take the station's folders too.
  dbus-update-activation-environment XDG_CONFIG_HOME XDG_STATE_HOME XDG_DATA_HOME SORVANE_MACHINE_CONFIG \
    QT_QPA_PLATFORM || { echo "cannot set the session bus's activation environment" >&2; return 1; }
  station_pids=()
  station_sorvane=
  station_exit_code=
}

station_start_positioner()
{
  "$build/simulators/positioner/positioner-sim" --link "$DEMO_POSITIONER_LINK" --azimuth "$DEMO_AZIMUTH" \
    --elevation "$DEMO_ELEVATION" > "$DEMO_STATION/positioner-sim.out" 2>&1 &
  local sim=$! i
  station_pids+=("$sim")
  # Waits for the link while the simulator lives: a loaded machine may take seconds to start it,
  # so the bound (60 s) only ends a simulator that runs but never makes its link.
  for ((i = 0; i < 600; i++)); do
    [ -e "$DEMO_POSITIONER_LINK" ] && return 0
    kill -0 "$sim" 2>/dev/null || { echo "positioner-sim ended without making its link at $DEMO_POSITIONER_LINK" >&2; return 1; }
    station_pause 0.1
  done
  echo "positioner-sim made no link at $DEMO_POSITIONER_LINK in 60 s" >&2
  return 1
}

station_launch()
{
  station_launched_at=$EPOCHSECONDS
  (cd "$DEMO_STATION" && exec env ${STATION_PRELOAD:+LD_PRELOAD="$STATION_PRELOAD"} \
     "${station_program:-$build/app/main/sorvane}" "-StartIn:$DEMO_STATION" demo.mac) >> "$DEMO_STATION/sorvane.out" 2>&1 &
  station_sorvane=$!
  station_exit_code=
}

station_watchdog()
{
  unset NOTIFY_SOCKET WATCHDOG_PID
  export WATCHDOG_USEC=$(($1 * 1000000))
}

# Prints the status log's lines as the station writes them, from a process of its own
# (ended by station_cleanup).
station_follow_log()
{
  (
    local log=
    while [ -z "$log" ]; do station_pause 0.2; station_newest_into log "$DEMO_LOGS" 'kav*.log'; done
    # tail ends with sorvane, and sed (unbuffered, so no line waits in a pipe) with tail.
    tail -n +1 -F --pid="$station_sorvane" "$log" 2>/dev/null | sed -u 's/\r$//'
  ) &
  station_pids+=($!)
}

station_running() { [ -n "${station_sorvane:-}" ] && kill -0 "$station_sorvane" 2>/dev/null; }

# Sleeps SECONDS (fractions too) without starting a process: the waits below poll several times
# a second, and on a virtual machine a sleep program's start costs more than the wait's own
# work. The read times out on a FIFO of the station's folder that nothing writes to; where there
# is none (no station yet, a folder that cannot take one), the sleep program.
station_pause()
{
  local fifo=${DEMO_STATION:+$DEMO_STATION/.pause} status
  if [ -n "$fifo" ] && { [ -p "$fifo" ] || mkfifo "$fifo" 2>/dev/null; }; then
    read -r -t "$1" _ <> "$fifo" 2>/dev/null
    status=$?
    # A timeout (above 128) is the pause; anything else did not wait.
    [ "$status" -gt 128 ] && return 0
  fi
  sleep "$1"
}

# The newest file of a pattern in a folder, written since the launch (modified after the second
# before it), into the variable named first; empty when there is none. No process is started:
# a file written since the launch is newer than a stamp of that moment in the station's folder.
station_newest_into()
{
  local _into=$1 _dir=$2 _pattern=$3 _file _best='' _nullglob=0 _dotglob=0
  local _stamp=$DEMO_STATION/.launched _since=$(( ${station_launched_at:-0} - 1 ))
  if [ "${station_stamp_made:-}" != "$_stamp@$_since" ] || [ ! -e "$_stamp" ]; then
    if ! touch -d "@$_since" "$_stamp" 2>/dev/null; then
      # No stamp to be had: find reads the times itself.
      printf -v "$_into" '%s' "$(find "$_dir" -maxdepth 1 -name "$_pattern" -newermt "@$_since" -printf '%T@ %p\n' 2>/dev/null |
                                  sort -n | tail -1 | cut -d' ' -f2-)"
      return 0
    fi
    station_stamp_made=$_stamp@$_since
  fi
  # As find's -name: hidden files match too.
  shopt -q nullglob && _nullglob=1
  shopt -q dotglob && _dotglob=1
  shopt -s nullglob dotglob
  for _file in "$_dir"/$_pattern; do
    [[ $_file -nt $_stamp ]] || continue
    # Of files of the same time, the last by name.
    if [ -z "$_best" ] || [[ ! $_best -nt $_file ]]; then _best=$_file; fi
  done
  [ "$_nullglob" = 1 ] || shopt -u nullglob
  [ "$_dotglob" = 1 ] || shopt -u dotglob
  printf -v "$_into" '%s' "$_best"
}

station_newest()
{
  local found
  station_newest_into found "$1" "$2"
  echo "$found"
}

station_log() { station_newest "$DEMO_LOGS" 'kav*.log'; }
station_results() { station_newest "$DEMO_RESULTS" '*.rlt'; }

# The count of frames started into the variable named first (empty when the log does not read).
station_frames_started_into()
{
  local _log _count
  station_newest_into _log "$DEMO_LOGS" 'kav*.log'
  if [ -z "$_log" ]; then printf -v "$1" 0; return; fi
  _count=$(grep -c "Starting data collection for frame" "$_log") || true
  printf -v "$1" '%s' "$_count"
}

station_frames_started()
{
  local started
  station_frames_started_into started
  echo "$started"
}

station_wait_log()
{
  local text=$1 seconds=$2 deadline log
  deadline=$(( EPOCHSECONDS + seconds ))
  while [ "$EPOCHSECONDS" -lt "$deadline" ]; do
    station_newest_into log "$DEMO_LOGS" 'kav*.log'
    if [ -n "$log" ] && grep -qF -- "$text" "$log"; then return 0; fi
    station_skip_without_live_collection
    station_running || return 1
    station_pause 0.5
  done
  return 1
}

# Waits until the newest results file holds at least n records; 1 when sorvane ended first or
# the seconds passed.
station_wait_records()
{
  local n=$1 seconds=$2 deadline results records
  deadline=$(( EPOCHSECONDS + seconds ))
  while [ "$EPOCHSECONDS" -lt "$deadline" ]; do
    station_newest_into results "$DEMO_RESULTS" '*.rlt'
    if [ -n "$results" ]; then
      records=$(station_records "$results")
      [ "${records:-0}" -ge "$n" ] && return 0
    fi
    station_skip_without_live_collection
    station_running || return 1
    station_pause 0.5
  done
  return 1
}

station_stop()
{
  local seconds=${1:-30} i
  station_running || { wait "$station_sorvane" 2>/dev/null; station_exit_code=$?; return 0; }
  kill -TERM "$station_sorvane"
  for ((i = 0; i < seconds * 10; i++)); do station_running || break; station_pause 0.1; done
  if station_running; then
    echo "sorvane did not end within ${seconds} s of SIGTERM: SIGKILL" >&2
    kill -KILL "$station_sorvane"
  fi
  wait "$station_sorvane" 2>/dev/null
  station_exit_code=$?
}

station_server_pid()
{
  dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.GetConnectionUnixProcessID "string:$1" 2>/dev/null | awk '{print $2}'
}

# The simulators the bus started that own one of the station's names now, as "NAME:PID" words
# into the variable named first. The names are the bus's service files'; a server started
# otherwise (by a campaign itself) is none of them. One bus call when none is there.
station_bus_started_into()
{
  local _into=$1 _config _file _key _value _word _pid _argument _found='' _present=' '
  local -a _names=()
  _config=$(station_bus_config)
  for _file in "${_config%/*}"/station-services/*.service; do
    [ -f "$_file" ] || continue
    while IFS='=' read -r _key _value; do
      if [ "$_key" = Name ]; then _names+=("$_value"); fi
    done < "$_file"
  done
  for _word in $(dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
                   org.freedesktop.DBus.ListNames 2>/dev/null); do
    _present+="$_word "
  done
  for _value in "${_names[@]}"; do
    [[ $_present == *" $_value "* ]] || continue
    _pid=$(station_server_pid "$_value")
    if [ -z "$_pid" ] || [ ! -r "/proc/$_pid/cmdline" ]; then continue; fi
    while IFS= read -r -d '' _argument; do
      if [ "$_argument" = --bus-activated ]; then _found+="${_found:+ }$_value:$_pid"; break; fi
    done < "/proc/$_pid/cmdline"
  done
  printf -v "$_into" '%s' "$_found"
}

# A simulator the bus started ends once its last client has left the bus; until then the bus still
# hands its name to a new client, whose first call then finds no one there.
station_wait_bus_started_gone()
{
  local deadline=$(( EPOCHSECONDS + $1 ))
  while :; do
    station_bus_started_into station_bus_started
    if [ -z "$station_bus_started" ]; then return 0; fi
    if [ "$EPOCHSECONDS" -ge "$deadline" ]; then return 1; fi
    station_pause 0.2
  done
}

station_rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$station_sorvane/status" 2>/dev/null; }
station_rss_parts_kb()
{
  awk '/^VmRSS:/ {r = $2} /^RssAnon:/ {a = $2} /^RssFile:/ {f = $2} END {print r "," a "," f}' \
    "/proc/$station_sorvane/status" 2>/dev/null
}

station_log_tail()
{
  local log
  log=$(station_log)
  if [ -n "$log" ]; then echo "--- the status log's tail ($log):"; tail -n "${1:-20}" "$log"; fi
  if [ -s "$DEMO_STATION/sorvane.out" ]; then echo "--- sorvane's output:"; tail -n "${1:-20}" "$DEMO_STATION/sorvane.out"; fi
}

# "records: N" of rlt-check (0 when the file does not read): the second field of its first
# "records:" line.
station_records()
{
  local summary line fields
  summary=$("$build/tools/rlt-check/rlt-check" "$1" 2>/dev/null)
  while IFS= read -r line; do
    if [[ $line == records:* ]]; then
      read -r -a fields <<< "$line"
      echo "${fields[1]:-}"
      return 0
    fi
  done <<< "$summary"
}

station_cleanup()
{
  if station_running; then kill -KILL "$station_sorvane" 2>/dev/null; wait "$station_sorvane" 2>/dev/null; fi
  local pid
  for pid in "${station_pids[@]}"; do kill -TERM "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
  station_pids=()
}

# A failed end never goes unexplained: the script and the step it was at (a skip, 77, and Ctrl-C,
# 130, say so themselves).
station_exit()
{
  local status=$1
  station_cleanup
  case "$status" in
    0|77|130) ;;
    *) echo "$(basename "$0"): failed (exit $status)${station_step:+ while $station_step}" >&2 ;;
  esac
}

# Ends the run with a message when the live collection is not reachable in this build.
station_skip_without_live_collection()
{
  local log
  station_newest_into log "$DEMO_LOGS" 'kav*.log'
  local missing="this Sorvane has no document windows"
  if [ -n "$log" ] && grep -qE "$missing" "$log"; then
    echo "SKIP: this build of the station cannot run a live document: $(grep -m1 -E "$missing" "$log" | cut -c1-240)" >&2
    station_cleanup
    exit 77
  fi
}
