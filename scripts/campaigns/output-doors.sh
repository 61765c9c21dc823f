#!/usr/bin/env bash
# Outputs named where they must not go, through the program as a user runs it: sorvane offscreen
# and unattended (as scripts/run.sh --headless runs it) with a macro, each case in a fresh copy of
# the demo run. Cases: a link planted at the temporary name a careless writer would choose for a
# new results file; each output kind (a saved absorbance, a concentration averaging file, a
# delimited-text conversion) named as an earlier run's results file, as the running macro and as
# the status log (kav0001.log); a results file of a 250-character name. For each case the target's
# size before and after and what the station said are printed as one line of a table; a target
# that shrank or was replaced (a data file whose bytes changed) is a failure.
#   scripts/campaigns/output-doors.sh
# BUILD_DIR: the build whose demo run and setup are used (build/ by default); SORVANE_PROGRAM:
# the program run (the build's sorvane by default: another build's, to compare). The table and the
# programs' output go to build/campaigns/output-doors/ (table.txt). Exit 1 when a case destroyed
# a file, 77 when the program or the demo files are missing.
set -uo pipefail
# The stations run on a session bus of the campaign's own, as a service's station does.
if [ -z "${OUTPUT_DOORS_IN_BUS:-}" ] && command -v dbus-run-session > /dev/null; then
  exec env OUTPUT_DOORS_IN_BUS=1 dbus-run-session -- bash "$0" "$@"
fi
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$here/build}
program=${SORVANE_PROGRAM:-$build/app/main/sorvane}
demo_run=$build/data/demo-run
spi=$build/data/demo-library/demo.spi
for needed in "$program" "$demo_run/demo-run.dat" "$demo_run/demo-run.bgd" "$spi"; do
  [ -e "$needed" ] || { echo "output-doors: $needed is missing (build first)" >&2; exit 77; }
done
results=$here/tests/data/results/three_frames_v1_17.rlt
out=${CAMPAIGNS_DIR:-$build/campaigns}/output-doors
rm -rf "$out"
mkdir -p "$out"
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
    local ending='does not write over|does not replace|Conversion complete|is not made|was not made|cannot go on'
    for _ in $(seq 600); do
      kill -0 "$pid" 2>/dev/null || break
      cat "$dir/output.txt" "$dir"/*.log 2>/dev/null | grep -Eq "$ending" && { sleep 1; break; }
      sleep 0.1
    done
    kill -TERM "$pid" 2>/dev/null
    for _ in $(seq 150); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  )
  cat "$dir/output.txt" "$dir"/*.log > "$dir/said.txt" 2>/dev/null
}

# The station's first line about the case's target (a refusal, a kept file), else its first
# line of an ending (a completed conversion, a run not made, an error).
said_line() {
  local dir=$1 target=$2 line
  line=$(grep -F -- "$target" "$dir/said.txt" | grep -E 'does not write over|does not replace|already holds|[Ee]rror' | head -1)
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

echo "program: $program" | tee -a "$table"
if [ "$failures" -gt 0 ]; then
  echo "output-doors: $failures case(s) destroyed a file or failed to make one" | tee -a "$table" >&2
  exit 1
fi
echo "output-doors: every target kept, every run made whole" | tee -a "$table"
