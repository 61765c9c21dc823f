#!/usr/bin/env bash
# Configures and builds the whole project with every core (through ccache when present).
# BUILD_DIR chooses the build folder (default: build); SORVANE_CMAKE_OPTIONS adds cmake options.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} \
  ${SORVANE_CMAKE_OPTIONS:-} >/dev/null
cmake --build "$build" -j "$(nproc)"
