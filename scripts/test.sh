#!/usr/bin/env bash
# The test command: installs what is missing, builds, and runs every test (Qt tests offscreen,
# bus tests inside their own session bus).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
"$here/scripts/install-deps.sh"
BUILD_DIR=$build "$here/scripts/build.sh"
export QT_QPA_PLATFORM=offscreen
cd "$build"
status=0
dbus-run-session -- ctest --output-on-failure -j "$(nproc)" --timeout 600 || status=$?
echo "Screenshots of the tests: $build/artifacts/ (the demo station: $build/artifacts/demo-station.png)"
exit "$status"
