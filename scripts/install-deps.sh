#!/usr/bin/env bash
# Installs the Debian 12 packages the station needs to build, run and test. Idempotent: it asks
# apt only for what is missing, says which packages it installs, and says nothing when everything
# is there. Any failure ends it with a message naming the step that failed.
#   scripts/install-deps.sh             what building, running and testing need
#   scripts/install-deps.sh --package   and what scripts/package.sh and scripts/package-test.sh
#                                       need besides (lintian, mmdebstrap)
set -euo pipefail
trap 'echo "install-deps.sh: failed (exit $?) at: $BASH_COMMAND" >&2' ERR

packages=(
  build-essential cmake ninja-build ccache pkg-config mold
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-svg-dev libqt6sql6-sqlite libgl-dev
  libfftw3-dev
  dbus-daemon dbus-bin
  desktop-file-utils shared-mime-info xdg-utils fonts-dejavu-core
  dpkg-dev libxml2-utils systemd
  sound-theme-freedesktop pulseaudio-utils
  clang libclang-rt-14-dev
  tzdata
  poppler-utils
)
case "${1:-}" in
  "") ;;
  --package) packages+=(lintian mmdebstrap) ;;
  *) echo "usage: scripts/install-deps.sh [--package]" >&2; exit 2 ;;
esac

# One dpkg query for the whole list; only real package names belong in it (a virtual package is
# never "installed", so it would send every run to apt). dpkg-query exits 1 when it knows some
# names not at all, as on a fresh machine: that is an answer, not a failure.
installed=$( { dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true; } |
            awk '$NF == "installed" && $(NF-1) == "ok" { print $1 }')
missing=()
for p in "${packages[@]}"; do
  grep -qxF -- "$p" <<<"$installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
if [ "$(id -u)" -ne 0 ] && ! command -v sudo >/dev/null; then
  echo "install-deps.sh: these packages are missing and there is no sudo to install them as root: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
if ! "${sudo_cmd[@]}" apt-get update -qq; then
  echo "install-deps.sh: apt-get update failed" >&2
  exit 1
fi
if ! "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null; then
  echo "install-deps.sh: apt-get install failed for: ${missing[*]}" >&2
  exit 1
fi
echo "Installed: ${missing[*]}"
