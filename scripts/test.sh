#!/usr/bin/env bash
# The test command: installs what is missing, builds what the tests need (everything but the
# benchmark programs), and runs every test (Qt tests offscreen, bus tests inside their own session
# bus). Prints how long the build and the tests took.
# TEST_JOBS sets how many tests run at once (default: twice the cores, as most tests spend their
# time starting a process or waiting on timers and buses; the device-bus and demo-station tests
# keep running alone).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
"$here/scripts/install-deps.sh"
started=$(date +%s)
BUILD_DIR=$build BUILD_TARGET=${BUILD_TARGET:-all_but_benchmarks} "$here/scripts/build.sh"
built=$(date +%s)
export QT_QPA_PLATFORM=offscreen
cd "$build"
status=0
dbus-run-session -- ctest --output-on-failure -j "${TEST_JOBS:-$(( $(nproc) * 2 ))}" --timeout 600 || status=$?
tested=$(date +%s)
echo "Screenshots of the tests: $build/artifacts/ (the demo station: $build/artifacts/demo-station.png)"
echo "Build: $((built - started)) s; tests: $((tested - built)) s"
exit "$status"
