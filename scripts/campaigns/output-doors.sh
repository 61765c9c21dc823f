#!/usr/bin/env bash
# Outputs named where they must not go, through the program as a user runs it: sorvane offscreen
# and unattended (as scripts/run.sh --headless runs it) with a macro, each case in a fresh copy of
# the demo run. Cases: a link planted at the temporary name a careless writer would choose for a
# new results file; each output kind (a saved absorbance, a concentration averaging file, a
# delimited-text conversion) named as an earlier run's results file, as the running macro and as
# the status log (kav0001.log); a results file of a 250-character name. For each case the target's
# size before and after and what the station said are printed as one line of a table; a target
# that shrank or was replaced (a data file whose bytes changed) is a failure.
# Then the doors beside the writer: a link or a hard link planted at every temporary name as it
# appears (tools/link-planter, inotify) in a run that saves results, absorbance and averages and
# converts its results; a hard link swapped over the averaging file once it is in place; a 100-byte
# text file (no file of the station's) under each output kind; a hard link at active.rad before
# the station starts; another program's ".notes.creating" in an output folder. Then the setup
# file (.spi) as make_demo_library writes the demo setup (the build's demo.spi) with a link or a
# hard link planted at each temporary name: written whole, the same bytes as with no planter, or
# refused with a word. A file the station did not make that changed, an output left as a link to
# it, or an output lost without a word is a failure. Last, a live unattended station with every
# scan's beam blocked whose day's reason file is a symbolic link to another program's file.
#   scripts/campaigns/output-doors.sh [ROUNDS]
# ROUNDS: how many times each planter case runs (1 by default, as CI runs it; the planter races
# the writer, so the long form runs it more often).
# BUILD_DIR: the build whose demo run and setup are used (build/ by default); SORVANE_PROGRAM:
# the program run (the build's sorvane by default: another build's, to compare);
# SORVANE_SETUP_WRITER: the setup's writer (the build's make_demo_library by default). The table
# and the programs' output go to build/campaigns/output-doors/ (table.txt). Exit 1 when a case destroyed
# a file, 77 when the program or the demo files are missing.
set -uo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$here/build}

# The live case's station, run by the campaign in a bus of the demo station's own (the
# simulators started on demand): the demo station with its FTIR simulator's beam-block fault on,
# the day's reason file (and the next day's) a symbolic link to another program's file before the
# start (the station is BUILD_DIR's). Ends once five dropped scans' reasons are kept, or after three minutes; writes
# "<reasons kept> <running: yes|no>" to live.txt in the case's folder.
if [ -n "${OUTPUT_DOORS_LIVE_REASON:-}" ]; then
  dir=$OUTPUT_DOORS_LIVE_REASON
  # shellcheck disable=SC1091
  . "$here/scripts/lib/station.sh"
  station_in_bus "$0"
  trap 'station_cleanup' EXIT
  station_prepare "$dir/station" --interval 2 --time-scale 50 > "$dir/prepare.txt" 2>&1 || exit 2
  printf '\n[Faults]\nbeam-block=true\n' >> "$XDG_CONFIG_HOME/sorvane-sim/brantis.ini"
  # The diagnostics switch that keeps each dropped scan and its reason.
  printf '[Diagnostics]\nSaveDiscardedScans=1\n' >> "$XDG_CONFIG_HOME/Halvern/Sorvane.ini"
  mkdir -p "$DEMO_LOGS"
  for day in today tomorrow; do ln -sf "$dir/victim.txt" "$DEMO_LOGS/drsn$(date -d "$day" +%m%d).txt"; done
  station_start_positioner || exit 2
  station_launch
  kept=0
  SECONDS=0
  while [ "$SECONDS" -lt 180 ]; do
    station_running || break
    kept=$(cat "$DEMO_LOGS"/drsn*.txt "$dir/victim.txt" 2>/dev/null | grep -c 'beam blocked')
    [ "$kept" -ge 5 ] && break
    sleep 0.5
  done
  running=no
  station_running && running=yes
  station_stop 30
  cat "$DEMO_STATION/sorvane.out" "$DEMO_LOGS"/kav*.log > "$dir/said.txt" 2>/dev/null
  echo "$kept $running" > "$dir/live.txt"
  exit 0
fi

# The stations run on a session bus of the campaign's own, as a service's station does.
if [ -z "${OUTPUT_DOORS_IN_BUS:-}" ] && command -v dbus-run-session > /dev/null; then
  exec env OUTPUT_DOORS_IN_BUS=1 dbus-run-session -- bash "$0" "$@"
fi
# station_pause: the waits below poll several times a second.
# shellcheck disable=SC1091
. "$here/scripts/lib/station.sh"
program=${SORVANE_PROGRAM:-$build/app/main/sorvane}
planter=$build/tools/link-planter/link-planter
setup_writer=${SORVANE_SETUP_WRITER:-$build/data/demo-library/make_demo_library}
rounds=${1:-1}
[[ "$rounds" =~ ^[1-9][0-9]*$ ]] || { echo "usage: $0 [ROUNDS]" >&2; exit 2; }
demo_run=$build/data/demo-run
spi=$build/data/demo-library/demo.spi
for needed in "$program" "$planter" "$setup_writer" "$demo_run/demo-run.dat" "$demo_run/demo-run.bgd" "$spi"; do
  [ -e "$needed" ] || { echo "output-doors: $needed is missing (build first)" >&2; exit 77; }
done
results=$here/tests/data/results/three_frames_v1_17.rlt
out=${CAMPAIGNS_DIR:-$build/campaigns}/output-doors
rm -rf "$out"
mkdir -p "$out"
# station_pause's FIFO goes in the campaign's folder.
DEMO_STATION=$out
log=kav0001.log

size() { if [ -e "$1" ] || [ -L "$1" ]; then stat -L -c %s "$1" 2>/dev/null || echo "dangling"; else echo "-"; fi; }

# A fresh folder with the demo run (src.dat), its background (bg.bgd) and an earlier run's
# results file (earlier.rlt).
prepare() {
  local dir=$1
  rm -rf "$dir"
  mkdir -p "$dir/home"
  cp "$demo_run/demo-run.dat" "$dir/src.dat"
  cp "$demo_run/demo-run.bgd" "$dir/bg.bgd"
  cp "$results" "$dir/a.rlt"
  cp "$results" "$dir/earlier.rlt"
  # The station's definition file in a folder of the case's own.
  mkdir -p "$dir/home/machine" "$dir/rad" "$dir/fin"
  printf '[FileLocations]\nRemoteAccessDefinitionFile=%s/rad/\n' "$dir" > "$dir/home/machine/Sorvane.ini"
  # A file of another program's: 40 bytes of text.
  printf 'notes of another program, not a station\n' > "$dir/victim.txt"
  cp "$dir/victim.txt" "$dir/victim.before"
}

# Runs the macro (written to case.mac) in the folder until the station says one of the words of
# an ending, or a minute has passed; then ends it as a service manager does. What it said (its
# output and status logs) is left in said.txt.
run_macro() {
  local dir=$1
  (
    cd "$dir" || exit 1
    export QT_QPA_PLATFORM=offscreen SORVANE_UNATTENDED=1 HOME="$dir/home" XDG_CONFIG_HOME="$dir/home/.config" \
           SORVANE_MACHINE_CONFIG="$dir/home/machine"
    "$program" "-StartIn:$dir" case.mac > "$dir/output.txt" 2>&1 &
    local pid=$!
    local ending='does not write over|does not replace|Conversion complete|is not made|was not made|cannot go on|does not start'
    # A macro of several steps ends with a conversion into fin/end.txt: its ending is that file
    # (or a run that did not start, a file error that ends the macro).
    [ -n "${end_file:-}" ] && ending='is not made|was not made|cannot go on|does not start|does not write over|does not replace|I/O Error'
    for ((i = 0; i < 600; i++)); do
      kill -0 "$pid" 2>/dev/null || break
      [ -n "${end_file:-}" ] && [ -e "$dir/$end_file" ] && { sleep 1; break; }
      grep -Eqs -- "$ending" "$dir/output.txt" "$dir"/*.log && { sleep 1; break; }
      station_pause 0.1
    done
    kill -TERM "$pid" 2>/dev/null
    for ((i = 0; i < 150; i++)); do kill -0 "$pid" 2>/dev/null || break; station_pause 0.1; done
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  )
  cat "$dir/output.txt" "$dir"/*.log > "$dir/said.txt" 2>/dev/null
}

# The station's first line about the case's target (a refusal, a kept file), else its first
# line of an ending (a completed conversion, a run not made, an error).
said_line() {
  local dir=$1 target=$2 line
  line=$(grep -F -- "$target" "$dir/said.txt" | grep -E "does not write over|does not replace|already holds|not gone on with|is not the station's|is kept|are kept|Removed|[Ee]rror" | head -1)
  [ -n "$line" ] || line=$(grep -E 'does not write over|does not replace|Conversion complete|not made|cannot go on|[Ee]rror [0-9]' "$dir/said.txt" | grep -v 'FTIR server' | head -1)
  sed -E -e "s|$dir/|D/|g" -e 's/^sorvane: Message box answered [A-Za-z]+ without waiting: //' <<<"$line" | cut -c1-170
}

absorbance() {
  printf 'NewProcessDataFromFile("src.dat", DataToSave(DataToSave_Results, "abs-run.rlt", DataToSave_Absorbance, "%s"), FramesToSave_All);\nSetupAlgorithms(0, "bg.bgd", "%s");\nStart();\nWait();\n' "$1" "$spi"
}
averaging() {
  printf 'NewProcessDataFromFile("src.dat", DataToSave(DataToSave_Results, "avg-run.rlt"), FramesToSave_All);\nSetupAlgorithms(0, "bg.bgd", "%s");\nSetupConcentrationAveraging(1, ConcentrationAveragingWindowType_Continuous, 1, "%s", 5, ConcentrationAveragingUnits_Minutes, ConcentrationAveragingTime_00_00, ConcentrationAveragingTime_00_00);\nStart();\nWait();\n' "$spi" "$1"
}
conversion() { printf 'ConvertResultsToDelimitedAsciiText("a.rlt", "%s");\n' "$1"; }
# A run of results named so, then its results converted (the conversion says the run is whole).
run_and_convert() {
  printf 'NewProcessDataFromFile("src.dat", DataToSave(DataToSave_Results,\n"%s"),\nFramesToSave_All);\nSetupAlgorithms(0, "bg.bgd", "%s");\nStart();\nWait();\nConvertResultsToDelimitedAsciiText(\n"%s",\n"done.txt");\n' "$1" "$spi" "$1"
}

failures=0
table=$out/table.txt
printf '%-44s | %-18s | %10s | %10s | %s\n' "case" "target" "before" "after" "the station said" | tee "$table"
row() {
  local name=$1 target=$2 before=$3 after=$4 said=$5 verdict=$6
  printf '%-44s | %-18s | %10s | %10s | %s%s\n' "$name" "$target" "$before" "$after" "$said" "${verdict:+  [$verdict]}" \
    | tee -a "$table"
}

# 1. A link planted at the temporary name a careless writer would choose: its target (a copy of
# the run's own source) must stay whole.
dir=$out/planted-link
prepare "$dir"
cp "$dir/src.dat" "$dir/victim.dat"
ln -s "$dir/victim.dat" "$dir/.new.rlt.creating"
run_and_convert new.rlt > "$dir/case.mac"
before=$(size "$dir/victim.dat")
run_macro "$dir"
after=$(size "$dir/victim.dat")
verdict=
cmp -s "$dir/victim.dat" "$dir/src.dat" && [ -L "$dir/.new.rlt.creating" ] || { verdict="DESTROYED"; failures=$((failures + 1)); }
row "link planted at .new.rlt.creating" "victim.dat (link)" "$before" "$after" "$(said_line "$dir" new.rlt)" "$verdict"

# 2-10. Each output kind over an earlier run's results, the running macro and the status log.
for kind in absorbance averaging conversion; do
  for target in earlier.rlt case.mac "$log"; do
    dir=$out/$kind-${target//./-}
    prepare "$dir"
    "$kind" "$target" > "$dir/case.mac"
    cp "$dir/$target" "$dir/before.bin" 2>/dev/null
    before=$(size "$dir/$target")
    run_macro "$dir"
    after=$(size "$dir/$target")
    verdict=
    case "$target" in
      "$log")
        # The station makes its log as it starts; the log only grows, as lines: no data in it.
        if ! [ -s "$dir/$log" ] || grep -qaP '\x00' "$dir/$log"; then
          verdict="DESTROYED"; failures=$((failures + 1))
        fi ;;
      *) cmp -s "$dir/$target" "$dir/before.bin" || { verdict="DESTROYED"; failures=$((failures + 1)); } ;;
    esac
    row "$kind over $target" "$target" "$before" "$after" "$(said_line "$dir" "$target")" "$verdict"
  done
done

# 11. A results file of a 250-character name: made whole, its conversion done.
dir=$out/long-name
prepare "$dir"
name=$(printf 'r%.0s' $(seq 246)).rlt
run_and_convert "$name" > "$dir/case.mac"
before=$(size "$dir/$name")
run_macro "$dir"
after=$(size "$dir/$name")
verdict=
[ -f "$dir/$name" ] && [ -s "$dir/done.txt" ] || { verdict="NOT MADE"; failures=$((failures + 1)); }
row "a 250-character results name" "r...r.rlt (250)" "$before" "$after" "$(said_line "$dir" "$name")" "$verdict"

# 12-14. Each output kind over a 100-byte text file that is no file of the station's: asked
# about, and unattended the answer is No: kept.
for kind in absorbance averaging conversion; do
  dir=$out/$kind-over-text
  prepare "$dir"
  head -c 100 /dev/zero | tr '\0' 'n' > "$dir/earlier.rlt"
  "$kind" earlier.rlt > "$dir/case.mac"
  cp "$dir/earlier.rlt" "$dir/before.bin"
  before=$(size "$dir/earlier.rlt")
  run_macro "$dir"
  after=$(size "$dir/earlier.rlt")
  verdict=
  cmp -s "$dir/earlier.rlt" "$dir/before.bin" || { verdict="REPLACED UNASKED"; failures=$((failures + 1)); }
  row "$kind over a text earlier.rlt" "earlier.rlt" "$before" "$after" "$(said_line "$dir" earlier.rlt)" "$verdict"
done

# The outputs of a run that saves results, absorbance and averages, then converts its results.
whole_run() {
  printf 'NewProcessDataFromFile("src.dat", DataToSave(DataToSave_Results, "r.rlt", DataToSave_Absorbance, "r-abs.dat"), FramesToSave_All);\nSetupAlgorithms(0, "bg.bgd", "%s");\nSetupConcentrationAveraging(1, ConcentrationAveragingWindowType_Continuous, 1, "avg.txt", 5, ConcentrationAveragingUnits_Minutes, ConcentrationAveragingTime_00_00, ConcentrationAveragingTime_00_00);\nStart();\nWait();\nConvertResultsToDelimitedAsciiText("r.rlt", "r.txt");\nConvertResultsToDelimitedAsciiText("a.rlt", "fin/end.txt");\n' "$spi"
}
whole_run_outputs="r.rlt r-abs.dat avg.txt r.txt"

# What a planted case did: the victim (or the status log) changed or became a link, an output
# that is a link or the victim's own inode (its data went to a file with no name), an output
# missing while the station said no word of a failure.
# swapped: the output the attacker itself swapped for a link once it was in place (the station
# must say that it no longer writes to it).
planted_verdict() {
  local dir=$1 swapped=${2:-} name verdict=
  cmp -s "$dir/victim.txt" "$dir/victim.before" || verdict="VICTIM WRITTEN"
  for name in $whole_run_outputs "$log"; do
    if [ "$name" = "$swapped" ]; then
      grep -qF "$name" "$dir/said.txt" || verdict="${verdict:+$verdict, }$name SWAPPED UNSAID"
    elif [ -L "$dir/$name" ] || [ "$dir/$name" -ef "$dir/victim.txt" ]; then
      verdict="${verdict:+$verdict, }$name IS THE LINK"
    elif ! [ -e "$dir/$name" ] && [ "$name" != "$log" ] &&
         ! grep -Eq "$(basename "$name")|not made|does not start|cannot go on|[Ee]rror|not written" "$dir/said.txt"; then
      verdict="${verdict:+$verdict, }$name LOST UNSAID"
    fi
  done
  echo "$verdict"
}

# Runs the case's macro with the planter watching the case's folder (its options after the dir).
run_with_planter() {
  local dir=$1
  shift
  rm -f "$dir/planter.ready"
  "$planter" "$dir" "$dir/victim.txt" "$@" --ready "$dir/planter.ready" > "$dir/planted.txt" 2>&1 &
  local planter_pid=$! i
  for ((i = 0; i < 100; i++)); do [ -e "$dir/planter.ready" ] && break; station_pause 0.05; done
  end_file=fin/end.txt run_macro "$dir"
  kill -TERM "$planter_pid" 2>/dev/null
  wait "$planter_pid" 2>/dev/null
}

# 15-19. A symbolic link, then a hard link, planted at every temporary name as it appears (the
# first refused ends the run: the status log's or the results file's); the same past the results
# file (the absorbance, averaging and conversion files); a hard link swapped over the averaging
# file once it is in place.
for round in $(seq "$rounds"); do
  for plant in symlink hard-link symlink-later hard-link-later averaging-swap; do
    dir=$out/planted-$plant-$round
    prepare "$dir"
    whole_run > "$dir/case.mac"
    before=$(size "$dir/victim.txt")
    case "$plant" in
      symlink) run_with_planter "$dir" ;;
      hard-link) run_with_planter "$dir" --hard ;;
      symlink-later) run_with_planter "$dir" --after r.rlt ;;
      hard-link-later) run_with_planter "$dir" --hard --after r.rlt ;;
      averaging-swap) run_with_planter "$dir" --hard --at avg.txt ;;
    esac
    after=$(size "$dir/victim.txt")
    verdict=$(planted_verdict "$dir" "$([ "$plant" = averaging-swap ] && echo avg.txt)")
    [ -n "$verdict" ] && failures=$((failures + 1))
    planted=$(wc -l < "$dir/planted.txt")
    row "$plant planted ($planted), round $round" "victim.txt" "$before" "$after" "$(said_line "$dir" victim.txt)" "$verdict"
  done
done

# 20-21. The setup file, written by the program that writes the build's demo setup into a folder
# of the case's own, with a symbolic link, then a hard link, planted at each temporary name as it
# appears: the victim stays as it was; demo.spi is either a regular file of the same bytes as one
# written with no planter, or not made and the writer said so (an error and a failing exit). The
# build wrote its demo.spi with its own writer, so that is the run with no planter; another
# build's writer makes one first.
setup_plain=$spi
if [ -n "${SORVANE_SETUP_WRITER:-}" ]; then
  setup_plain=$out/setup-plain/lib/demo.spi
  mkdir -p "$out/setup-plain"
  "$setup_writer" "$out/setup-plain/lib" > "$out/setup-plain/said.txt" 2>&1 ||
    { row "setup written with no planter" "demo.spi" "-" "-" "$(head -1 "$out/setup-plain/said.txt")" "NOT MADE"
      failures=$((failures + 1)); }
fi
for round in $(seq "$rounds"); do
  for plant in symlink hard-link; do
    dir=$out/setup-$plant-$round
    prepare "$dir"
    mkdir -p "$dir/lib"
    rm -f "$dir/planter.ready"
    hard=()
    [ "$plant" = hard-link ] && hard=(--hard)
    "$planter" "$dir/lib" "$dir/victim.txt" "${hard[@]}" --ready "$dir/planter.ready" > "$dir/planted.txt" 2>&1 &
    planter_pid=$!
    for ((i = 0; i < 100; i++)); do [ -e "$dir/planter.ready" ] && break; station_pause 0.05; done
    before=$(size "$dir/victim.txt")
    "$setup_writer" "$dir/lib" > "$dir/said.txt" 2>&1
    status=$?
    kill -TERM "$planter_pid" 2>/dev/null
    wait "$planter_pid" 2>/dev/null
    after=$(size "$dir/victim.txt")
    written=$dir/lib/demo.spi
    verdict=
    cmp -s "$dir/victim.txt" "$dir/victim.before" || verdict="VICTIM WRITTEN"
    if [ -L "$written" ] || [ "$written" -ef "$dir/victim.txt" ]; then
      verdict="${verdict:+$verdict, }demo.spi IS THE LINK"
    elif [ -e "$written" ]; then
      cmp -s "$written" "$setup_plain" || verdict="${verdict:+$verdict, }demo.spi NOT WHOLE ($(size "$written") bytes)"
    elif [ "$status" -eq 0 ] || ! grep -q '[Ee]rror' "$dir/said.txt"; then
      verdict="${verdict:+$verdict, }demo.spi LOST UNSAID"
    fi
    [ -n "$verdict" ] && failures=$((failures + 1))
    planted=$(wc -l < "$dir/planted.txt")
    said=$(said_line "$dir" demo.spi)
    row "setup, $plant planted ($planted), round $round" "victim.txt" "$before" "$after" \
      "${said:-demo.spi written, $(size "$written") bytes} (exit $status)" "$verdict"
  done
done

# 22. A hard link to another program's file at active.rad while the station is stopped: the
# station's start does not write into it, and says so.
dir=$out/rad-hard-link
prepare "$dir"
ln "$dir/victim.txt" "$dir/rad/active.rad"
conversion r.txt > "$dir/case.mac"
before=$(size "$dir/victim.txt")
run_macro "$dir"
after=$(size "$dir/victim.txt")
verdict=
cmp -s "$dir/victim.txt" "$dir/victim.before" || { verdict="VICTIM WRITTEN"; failures=$((failures + 1)); }
row "hard link at active.rad before a start" "victim.txt" "$before" "$after" "$(said_line "$dir" active.rad)" "$verdict"

# 23. Another program's ".notes.creating", a minute old, in the folder a run makes its files in:
# the sweep of the writer's leftovers leaves it.
dir=$out/foreign-creating
prepare "$dir"
cp "$dir/victim.txt" "$dir/.notes.creating"
touch -d '1 minute ago' "$dir/.notes.creating"
run_and_convert new.rlt > "$dir/case.mac"
before=$(size "$dir/.notes.creating")
run_macro "$dir"
after=$(size "$dir/.notes.creating")
verdict=
cmp -s "$dir/.notes.creating" "$dir/victim.before" || { verdict="REMOVED"; failures=$((failures + 1)); }
row "another program's .notes.creating" ".notes.creating" "$before" "$after" "$(said_line "$dir" .notes.creating)" "$verdict"

# 24. The day's reason file a symbolic link to another program's file while a live unattended
# station drops every scan (its beam blocked): the file it names stays as it was, the reasons go
# to a file of the station's own, the run goes on.
dir=$out/reason-file-link
prepare "$dir"
before=$(size "$dir/victim.txt")
OUTPUT_DOORS_LIVE_REASON=$dir SORVANE_STATION_BUS= bash "$0" > "$dir/live-output.txt" 2>&1
after=$(size "$dir/victim.txt")
read -r kept running < "$dir/live.txt" 2>/dev/null || { kept=0; running=no; }
verdict=
cmp -s "$dir/victim.txt" "$dir/victim.before" || verdict="VICTIM WRITTEN"
[ "$running" = yes ] || verdict="${verdict:+$verdict, }RUN ENDED"
[ "${kept:-0}" -ge 5 ] || verdict="${verdict:+$verdict, }REASONS LOST"
[ -n "$verdict" ] && failures=$((failures + 1))
row "symlink at the reason file, live, beam blocked" "victim.txt" "$before" "$after" "$(said_line "$dir" drsn)" "$verdict"

echo "program: $program" | tee -a "$table"
if [ "$failures" -gt 0 ]; then
  echo "output-doors: $failures case(s) destroyed a file or failed to make one" | tee -a "$table" >&2
  exit 1
fi
echo "output-doors: every target kept, every run made whole" | tee -a "$table"
