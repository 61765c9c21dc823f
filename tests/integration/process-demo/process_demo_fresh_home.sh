#!/usr/bin/env bash
# The README's file run from a fresh profile: sorvane started in a copy of the demo run's folder
# on process-demo.mac, with an empty HOME, no machine-wide settings and no FTIR on the bus. It
# must process all 24 frames into demo-run.rlt without a box (each box an unattended station
# answers is logged as "Message box answered"), and its log goes to the folder it was given.
# Usage: process_demo_fresh_home.sh BUILD_DIR
set -uo pipefail
build=$1
work=$(mktemp -d)
trap 'kill -KILL "$pid" 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/data"
cp -r "$build/data/demo-run" "$build/data/demo-library" "$work/data/"
rm -f "$work/data/demo-run/demo-run.rlt" "$work/data/demo-run/demo-runa.dat"

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export XDG_STATE_HOME="$work/home/.local/state" SORVANE_MACHINE_CONFIG="$work/home/machine"
export QT_QPA_PLATFORM=offscreen SORVANE_UNATTENDED=1
# The relative folder of the README's command, from the folder above it.
cd "$work"
"$build/app/main/sorvane" -StartIn:data/demo-run process-demo.mac > "$work/sorvane.out" 2>&1 &
pid=$!

records=0
for _ in $(seq 240); do
  if [ -f data/demo-run/demo-run.rlt ]; then
    records=$("$build/tools/rlt-check/rlt-check" data/demo-run/demo-run.rlt 2>/dev/null |
              awk '/^records:/ {print $2}' | head -1)
    [ "${records:-0}" -ge 24 ] && break
  fi
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.5
done
# What the run said before it is ended (the end itself answers the close's question Yes).
cp "$work/sorvane.out" "$work/run.out"
kill -TERM "$pid" 2>/dev/null
wait "$pid" 2>/dev/null

status=0
if [ "${records:-0}" -ne 24 ]; then
  echo "FAIL: demo-run.rlt reads back ${records:-0} records, not 24" >&2
  status=1
fi
if grep -q "Message box answered" "$work/run.out"; then
  echo "FAIL: the run met boxes:" >&2
  grep "Message box answered" "$work/run.out" >&2
  status=1
fi
if ! ls data/demo-run/kav*.log > /dev/null 2>&1; then
  echo "FAIL: no status log in data/demo-run" >&2
  status=1
fi
[ $status -eq 0 ] || { echo "--- sorvane's output:" >&2; tail -n 30 "$work/sorvane.out" >&2; exit 1; }
echo "process-demo.mac from a fresh profile: 24 records, no box"
