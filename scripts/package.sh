#!/usr/bin/env bash
# Builds the Debian package of the station: installs what is missing, builds, and runs CPack in
# the build folder. Prints the package's path, its control data and its contents, and runs
# lintian on it (an error of lintian fails the script).
#   scripts/package.sh            -> build/sorvane_<version>_<arch>.deb
set -euo pipefail
trap 'echo "package.sh: failed (exit $?) at: $BASH_COMMAND" >&2' ERR
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
"$here/scripts/install-deps.sh" --package
BUILD_DIR=$build "$here/scripts/build.sh"
cd "$build"
rm -f sorvane_*.deb
cpack -G DEB
package=$(ls "$build"/sorvane_*.deb)
echo "Package: $package"
dpkg-deb --info "$package"
dpkg-deb --contents "$package"
if command -v lintian > /dev/null; then
  # lintian refuses to run as root without --allow-root. Its warnings are shown; an error fails.
  if ! lintian --allow-root --info --fail-on error "$package"; then
    echo "package.sh: lintian reports errors in $package" >&2
    exit 1
  fi
else
  echo "package.sh: lintian is not installed, the package is not checked (scripts/install-deps.sh --package)" >&2
fi
