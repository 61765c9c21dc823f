#!/usr/bin/env bash
# The test command: installs what is missing, builds, and runs every test (Qt tests offscreen,
# bus tests inside their own session bus). Prints how long the build and the tests took.
# TEST_JOBS sets how many tests run at once (default: one per core; twice that gained little on
# two cores, as the tests are mostly busy starting processes, and made the positioner-link
# campaign miss outages on a loaded machine). Each GoogleTest suite runs in one process
# (SORVANE_TEST_BATCHES): starting a Qt test program costs more than most of its cases, so one
# process per case spent about half the suite's time starting processes.
set -euo pipefail
trap 'echo "test.sh: failed (exit $?) at: $BASH_COMMAND" >&2' ERR
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
"$here/scripts/install-deps.sh"
started=$(date +%s)
BUILD_DIR=$build SORVANE_CMAKE_OPTIONS="-DSORVANE_TEST_BATCHES=ON ${SORVANE_CMAKE_OPTIONS:-}" \
  "$here/scripts/build.sh"
built=$(date +%s)
export QT_QPA_PLATFORM=offscreen
cd "$build"
status=0
dbus-run-session -- ctest --output-on-failure -j "${TEST_JOBS:-$(nproc)}" --timeout 600 || status=$?
tested=$(date +%s)
echo "Screenshots of the tests: $build/artifacts/ (the demo station: $build/artifacts/demo-station.png)"
echo "Build: $((built - started)) s; tests: $((tested - built)) s"
if [ "$status" -ne 0 ]; then
  echo "test.sh: some tests failed (ctest exit $status): the failures are listed above" >&2
fi
exit "$status"
