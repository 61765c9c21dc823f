#!/usr/bin/env bash
# Configures and builds the whole project with every core (through ccache when present).
# BUILD_DIR chooses the build folder (default: build); SORVANE_CMAKE_OPTIONS adds cmake options.
#   scripts/build.sh [--except FOLDER]...   leaves out what lies under a top folder of the build
#       (its targets and theirs alone: what other targets need of it is built), e.g. --except
#       bench; a build without --except builds it then.
set -euo pipefail
trap 'echo "build.sh: failed (exit $?) at: $BASH_COMMAND" >&2' ERR
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
except=()
while [ $# -gt 0 ]; do
  case $1 in
    --except) [ -n "${2:-}" ] || { echo "build.sh: --except names no folder" >&2; exit 2; }
              except+=("${2%/}"); shift 2 ;;
    *) echo "usage: scripts/build.sh [--except FOLDER]..." >&2; exit 2 ;;
  esac
done
# cmake's errors and warnings go to the terminal, its report of what it found does not.
if ! cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} \
     ${SORVANE_CMAKE_OPTIONS:-} >/dev/null; then
  echo "build.sh: configuring $build failed (cmake's messages above)" >&2
  exit 1
fi
# The targets of "all" but those under the folders left out (ninja names a folder's own as
# FOLDER/all, FOLDER/SUB/all): the inputs ninja lists for "all", not what it lists as built from
# it (install and package).
targets=()
if [ ${#except[@]} -ne 0 ]; then
  pattern="^($(IFS='|'; echo "${except[*]}"))/"
  mapfile -t targets < <(ninja -C "$build" -t query all | awk '/^  outputs:/{exit} /^    /{print $1}' | grep -Ev "$pattern")
  if [ ${#targets[@]} -eq 0 ]; then
    echo "build.sh: ninja names no target of all in $build" >&2
    exit 1
  fi
fi
if ! cmake --build "$build" -j "$(nproc)" ${targets[@]:+--target "${targets[@]}"}; then
  echo "build.sh: building in $build failed (the compiler's messages above)" >&2
  exit 1
fi
