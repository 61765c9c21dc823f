#!/usr/bin/env bash
# Installs the Debian 12 packages the station needs to build, run and test. Idempotent: it asks
# apt only for what is missing and says nothing when everything is there.
set -euo pipefail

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

# One dpkg query for the whole list; only real package names belong in it (a virtual package is
# never "installed", so it would send every run to apt).
installed=$(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null |
            awk '$NF == "installed" && $(NF-1) == "ok" { print $1 }')
missing=()
for p in "${packages[@]}"; do
  grep -qx "$p" <<<"$installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
