#!/usr/bin/env bash
# The demo run's numbers before and after a change: processes the recorded demo run
# (process-demo.mac on build/data/demo-run, 24 frames, the demo library's setup) from a fresh
# profile without a window, dumps every number its results file and its absorbance file hold
# (tests/golden/demo/golden_rlt_dump: the records' results at full precision, times left out;
# every 512th absorbance point and each frame's sums) and compares them with a stored dump.
#
#   scripts/golden-demo.sh                   compare with tests/golden/data/demo-run.txt
#   scripts/golden-demo.sh --against FILE    compare with another dump (one made before a change)
#   scripts/golden-demo.sh --write           store this run's dump as tests/golden/data/demo-run.txt
#                                            (only for a change of numbers that is explained)
#
# BUILD_DIR chooses the build folder (default build/). The dump of the run is left in
# $BUILD_DIR/golden-demo/demo-run.txt. A value passes when |new - old| <= GOLDEN_DEMO_RTOL x |old|
# + GOLDEN_DEMO_ATOL (defaults 1e-9 and 1e-12: rounding of the double-precision steps; the run's
# single-precision transforms are the same code on the same machine). Exit 0 when every value
# passes and the same values are there, 1 otherwise, 2 when the run itself fails, 77 when the
# stored dump cannot apply to this machine (no AVX2).
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
stored=$here/tests/golden/data/demo-run.txt
mode=compare
case "${1:-}" in
  --write) mode=write ;;
  --against) stored=${2:?"--against needs a dump file"} ;;
  "") ;;
  *) echo "usage: $0 [--write | --against FILE]" >&2; exit 2 ;;
esac
rtol=${GOLDEN_DEMO_RTOL:-1e-9}
atol=${GOLDEN_DEMO_ATOL:-1e-12}
for need in "$build/app/main/sorvane" "$build/tools/rlt-check/rlt-check" "$build/tests/golden/golden_rlt_dump" \
            "$build/data/demo-run/demo-run.dat" "$build/data/demo-library/demo.spi"; do
  [ -e "$need" ] || { echo "golden-demo.sh: $need is missing (build first: scripts/build.sh)" >&2; exit 2; }
done

work=$(mktemp -d)
pid=
trap '[ -f "$work/sorvane.pid" ] && kill -KILL "$(cat "$work/sorvane.pid")" 2>/dev/null
      [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/data"
cp -r "$build/data/demo-run" "$build/data/demo-library" "$work/data/"
rm -f "$work/data/demo-run/demo-run.rlt" "$work/data/demo-run/demo-runa.dat"
# On a session bus of its own when there is one to start: a station already on the caller's
# bus would otherwise be handed the run.
bus=()
command -v dbus-run-session > /dev/null && bus=(dbus-run-session --)
(
  export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
  export XDG_STATE_HOME="$work/home/.local/state" SORVANE_MACHINE_CONFIG="$work/home/machine"
  export QT_QPA_PLATFORM=offscreen SORVANE_UNATTENDED=1 GOLDEN_WORK="$work" GOLDEN_SORVANE="$build/app/main/sorvane"
  cd "$work" && exec "${bus[@]}" bash -c 'echo $$ > "$GOLDEN_WORK/sorvane.pid";
    exec "$GOLDEN_SORVANE" -StartIn:data/demo-run process-demo.mac'
) > "$work/sorvane.out" 2>&1 &
pid=$!
records=0
for _ in $(seq 360); do
  if [ -f "$work/data/demo-run/demo-run.rlt" ]; then
    records=$("$build/tools/rlt-check/rlt-check" "$work/data/demo-run/demo-run.rlt" 2>/dev/null |
              awk '/^records:/ {print $2}' | head -1)
    [ "${records:-0}" -ge 24 ] && break
  fi
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.5
done
# The station ends as on SIGTERM (documents closed, exit 0), then its bus with it.
[ -f "$work/sorvane.pid" ] && kill -TERM "$(cat "$work/sorvane.pid")" 2>/dev/null
wait "$pid" 2>/dev/null
pid=
if [ "${records:-0}" -ne 24 ]; then
  echo "golden-demo.sh: the demo run wrote ${records:-0} records, not 24; sorvane said:" >&2
  tail -n 20 "$work/sorvane.out" >&2
  exit 2
fi

mkdir -p "$build/golden-demo"
dump=$build/golden-demo/demo-run.txt
if ! "$build/tests/golden/golden_rlt_dump" "$work/data/demo-run/demo-run.rlt" "$work/data/demo-run/demo-runa.dat" \
     > "$dump"; then
  echo "golden-demo.sh: the run's files do not read back" >&2
  exit 2
fi
echo "demo run: 24 records; $(wc -l < "$dump") values in $dump"
if [ $mode = write ]; then
  cp "$dump" "$stored"
  echo "stored as $stored"
  exit 0
fi
[ -f "$stored" ] || { echo "golden-demo.sh: no stored dump $stored" >&2; exit 1; }
# The stored dump was made with the vectorised transforms; the plain ones round otherwise, and
# the alignment and the fits carry that well beyond 1e-9 (compare two runs of this machine
# with --against instead).
if [ "$stored" = "$here/tests/golden/data/demo-run.txt" ] && ! grep -qw avx2 /proc/cpuinfo 2>/dev/null; then
  echo "golden-demo.sh: this machine has no AVX2; the stored dump is of the vectorised transforms (skipped)"
  exit 77
fi

# Every value against the stored one; the largest change overall and of any concentration.
awk -F'\t' -v rtol="$rtol" -v atol="$atol" '
  function abs(x) { return x < 0 ? -x : x }
  NR == FNR { old[$1] = $2; seen[$1] = 0; next }
  {
    if (!($1 in old)) { missing_old++; if (missing_old <= 5) print "not in the stored dump: " $1; next }
    seen[$1] = 1; compared++
    o = old[$1] + 0; n = $2 + 0; d = abs(n - o)
    if (($2 == "nan" || $2 == "-nan") != (old[$1] == "nan" || old[$1] == "-nan")) d = 1e300
    rel = abs(o) > 0 ? d / abs(o) : (d > 0 ? 1e300 : 0)
    if (d > 0 && rel > largest) { largest = rel; largest_key = $1 }
    if ($1 ~ /concentration/ && d > conc) { conc = d; conc_key = $1 }
    if (d > rtol * abs(o) + atol) { bad++; if (bad <= 10) printf "differs: %s: %s, stored %s\n", $1, $2, old[$1] }
  }
  END {
    for (k in seen) if (!seen[k]) { missing_new++; if (missing_new <= 5) print "not in this run: " k }
    printf "%d values compared; %d outside %s x |stored| + %s; largest relative change %.3g%s%s\n",
           compared, bad, rtol, atol, largest, largest_key == "" ? "" : " (", largest_key == "" ? "" : largest_key ")"
    printf "largest change of a concentration: %.3g ppm*m%s\n", conc, conc_key == "" ? "" : " (" conc_key ")"
    exit (bad > 0 || missing_old > 0 || missing_new > 0) ? 1 : 0
  }' "$stored" "$dump"
