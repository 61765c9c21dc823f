#!/usr/bin/env bash
# Installs what is missing, builds, and starts the station on its built-in defaults.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
"$here/scripts/install-deps.sh"
BUILD_DIR=$build "$here/scripts/build.sh"
if [ -x "$build/app/sorvane" ]; then
  exec "$build/app/sorvane" "$@"
fi
echo "The station program is not built yet in this version; the libraries and tests are." >&2
exit 1
