#!/usr/bin/env bash
# Installs the Debian 12 packages the station needs to build, run and test. Idempotent: it asks
# apt only for what is missing, says which packages it installs, and says nothing when everything
# is there. Any failure ends it with a message naming the step that failed.
#   scripts/install-deps.sh             what building, running and testing need
#   scripts/install-deps.sh --package   and what scripts/package.sh and scripts/package-test.sh
#                                       need besides (lintian, mmdebstrap, systemd-container)
# While another apt or dpkg holds the dpkg lock, apt waits for it (at most INSTALL_DEPS_LOCK_WAIT
# seconds, 600 by default) and this script says that it waits.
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
  --package) packages+=(lintian mmdebstrap systemd-container) ;;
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
# Which process holds apt's or dpkg's lock, if any. Both lock with fcntl, which /proc/locks lists
# with the holder's process and the file's device and inode: no optional tool is needed (psmisc's
# fuser is not on a minimal system). The tests name their own lock files.
lock_files=${INSTALL_DEPS_LOCK_FILES:-/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock}
held_lock()
{
  local lock id holder
  [ -r /proc/locks ] || return 1
  for lock in $lock_files; do
    [ -e "$lock" ] || continue
    # "1: POSIX  ADVISORY  WRITE 4242 08:01:131090 0 EOF": the device as major:minor in hex.
    id=$(stat -L -c '%Hd %Ld %i' "$lock" 2>/dev/null | awk '{ printf "%02x:%02x:%s", $1, $2, $3 }') || continue
    [ -n "$id" ] || continue
    holder=$(awk -v id="$id" '$6 == id && $2 != "->" { print $5; exit }' /proc/locks) || continue
    [ -n "$holder" ] || continue
    if [ "$holder" -gt 0 ] 2>/dev/null; then echo "$lock by process $holder"; else echo "$lock"; fi
    return 0
  done
  return 1
}
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
if [ "$(id -u)" -ne 0 ] && ! command -v sudo >/dev/null; then
  echo "install-deps.sh: these packages are missing and there is no sudo to install them as root: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
lock_wait=${INSTALL_DEPS_LOCK_WAIT:-600}
[[ "$lock_wait" =~ ^[0-9]+$ ]] || { echo "install-deps.sh: INSTALL_DEPS_LOCK_WAIT must be a number of seconds" >&2; exit 2; }
# Another apt (an unattended upgrade, a second install) may hold the lock: apt waits for it
# rather than failing at once, for a bounded time.
apt_wait=(-o "DPkg::Lock::Timeout=$lock_wait")
if lock_holder=$(held_lock); then
  echo "install-deps.sh: the dpkg lock is held ($lock_holder); waiting up to $lock_wait s for it"
fi
if ! "${sudo_cmd[@]}" apt-get update -qq "${apt_wait[@]}"; then
  echo "install-deps.sh: apt-get update failed" >&2
  exit 1
fi
if ! "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${apt_wait[@]}" "${missing[@]}" >/dev/null; then
  echo "install-deps.sh: apt-get install failed for: ${missing[*]} (or the dpkg lock stayed held for $lock_wait s)" >&2
  exit 1
fi
echo "Installed: ${missing[*]}"
