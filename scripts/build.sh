#!/usr/bin/env bash
# Configures and builds the whole project with every core (through ccache when present).
# BUILD_DIR chooses the build folder (default: build); SORVANE_CMAKE_OPTIONS adds cmake options.
set -euo pipefail
trap 'echo "build.sh: failed (exit $?) at: $BASH_COMMAND" >&2' ERR
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
# cmake's errors and warnings go to the terminal, its report of what it found does not.
if ! cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} \
     ${SORVANE_CMAKE_OPTIONS:-} >/dev/null; then
  echo "build.sh: configuring $build failed (cmake's messages above)" >&2
  exit 1
fi
if ! cmake --build "$build" -j "$(nproc)"; then
  echo "build.sh: building in $build failed (the compiler's messages above)" >&2
  exit 1
fi
