#!/usr/bin/env bash
# The Debian package as a new machine meets it: makes a clean Debian 12 root with mmdebstrap (from
# the package sources this machine's apt uses), installs the package there with apt, and as a
# user who is not root runs the demo station for 3 frames (run-demo-station), reads the results
# back with rlt-check and checks that they carry a time zone's name; then runs the service's
# program (sorvane-service) on that demo station as its unit would, until the run stops. Then,
# where systemd-nspawn can boot the root, under systemd: the station's service starts, survives
# five restarts in a row, stops without a device fault in its status log, stays stopped through
# an upgrade (and a running one is restarted), fails for good on a missing macro, on an
# unwritable results folder (after its failure limit) and without its settings file, saying why
# in the journal, reads a settings file only root may read; ends with its status on a macro that
# does not parse (65), a run that stopped (75, restarted) and a results folder taken away twice
# (72; the first time it is made again and the run goes on); with SORVANE_PACKAGE_HUNG_FTIR=1
# also the hung FTIR campaign's long form (a minute or two more): with its FTIR server stopped
# (SIGSTOP) it is restarted within WatchdogSec + RestartSec and measures again after SIGCONT
# (scripts/campaigns/hung-ftir.sh --systemd), a stop while its restart waits makes a later start
# count its failures anew, and a stop on a machine loaded to twice its cores ends 0; with
# SORVANE_PACKAGE_NO_FRAME_RESTARTS=1 the no-frame campaign's long form: five starts stopped before
# their first frame leave no file, and the next start takes the day's first name
# (scripts/campaigns/no-frame-restarts.sh --systemd); with SORVANE_PACKAGE_DISK_FULL_ENDS=1 the
# full-disk campaign's long form (a minute or two more): its results folder on a tmpfs filled
# after three records, it ends with 71 naming the disk and the frames not stored, is restarted
# while the disk stays full without the service giving up (79), keeps its records whole, and
# stores again once space is back, unrestarted (scripts/campaigns/disk-full-ends.sh --systemd);
# a removal stops it and keeps its enablement, a purge forgets it. Where the root
# cannot boot (or SORVANE_PACKAGE_TEST_BOOT=0), it says so, and the maintainer scripts run with
# stand-ins for systemctl that record their calls. Either way the removal leaves no file of the
# package under /usr and no process, and the purge no /etc/sorvane. Prints each step's command,
# what it printed and how long it took.
#   scripts/package-test.sh [PACKAGE.deb]       as root; without a package, scripts/package.sh
#                                               builds one first
#   scripts/package-test.sh --from-build BUILD  the package CPack makes of a built folder (the
#                                               CTest test Package.CleanDebianRoot)
# Needs mmdebstrap (scripts/install-deps.sh --package); exits 77 (skipped) without it or root.
# systemd-nspawn (systemd-container) lets it boot the root.
set -euo pipefail
trap 'echo "package-test.sh: failed (exit $?) at: $BASH_COMMAND" >&2' ERR
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}

if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: package-test.sh makes a Debian root and mounts in it: run it as root" >&2
  exit 77
fi
if ! command -v mmdebstrap >/dev/null; then
  echo "SKIP: package-test.sh needs mmdebstrap (scripts/install-deps.sh --package installs it)" >&2
  exit 77
fi
work=$(mktemp -d /tmp/sorvane-package-test.XXXXXX)
trap 'rm -rf "$work"' EXIT
deb=${1:-}
if [ "$deb" = --from-build ]; then
  config=$(readlink -f "${2:?usage: package-test.sh --from-build BUILD}")/CPackConfig.cmake
  (cd "$work" && cpack -G DEB -B "$work/package" --config "$config" > "$work/cpack.log" 2>&1) ||
    { tail -n 20 "$work/cpack.log" >&2; echo "package-test.sh: cpack failed" >&2; rm -rf "$work"; exit 1; }
  deb=$(ls "$work"/package/sorvane_*.deb)
elif [ -z "$deb" ]; then
  BUILD_DIR=$build "$here/scripts/package.sh" > "$build/package.log" 2>&1 ||
    { tail -n 30 "$build/package.log" >&2; echo "package-test.sh: scripts/package.sh failed" >&2; exit 1; }
  deb=$(ls "$build"/sorvane_*.deb)
fi
deb=$(readlink -f "$deb")

# The sources apt uses here that hold Debian 12 (bookworm), as mmdebstrap takes them: a file each.
sources=()
for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
  [ -f "$file" ] && grep -qE '^[^#]*\bbookworm\b' "$file" && sources+=("$file")
done
if [ ${#sources[@]} -eq 0 ]; then
  echo "package-test.sh: no source of apt here names bookworm (/etc/apt/sources.list*)" >&2
  exit 1
fi

root=$work/root
mounted=()
# The processes that run in the root (all started by this script).
root_processes()
{
  local proc
  for proc in /proc/[0-9]*; do
    [ "$(readlink "$proc/root" 2>/dev/null)" = "$root" ] || continue
    echo "${proc#/proc/} $(tr '\0' ' ' < "$proc/cmdline" 2>/dev/null)"
  done
}
# The booted root's control group, one of this run's own. systemd-nspawn, with no service
# manager on the machine to give it a scope (--keep-unit), puts the root's systemd in "payload"
# below the control group nspawn was started in. Two runs started from the same group (two CTest
# runs on one machine, as root) would then share one tree: each root's systemd makes and removes
# the same /system.slice/sorvane@station.service, and one removing it between the other's making
# it and moving a new process into it refuses that start or restart with status 219 ("Failed to
# attach to cgroup ...: No such file or directory"). A root booted alone does not: its systemd is
# the only one to make and remove its groups.
# The folders of that group, in each hierarchy that holds systemd's own tree: cgroup2 alone,
# cgroup2 beside cgroup1's name=systemd, or name=systemd alone.
own_cgroups=()
make_own_cgroup()
{
  local name=sorvane-package-test-$$ path dir dirs=()
  own_cgroups=()
  if [ "$(stat -fc %T /sys/fs/cgroup 2>/dev/null)" = cgroup2fs ]; then
    path=$(sed -n 's/^0:://p' /proc/self/cgroup)
    [ -z "$path" ] || dirs+=("/sys/fs/cgroup${path%/}/$name")
  else
    path=$(sed -n 's/^0:://p' /proc/self/cgroup)
    if [ -n "$path" ] && [ "$(stat -fc %T /sys/fs/cgroup/unified 2>/dev/null)" = cgroup2fs ]; then
      dirs+=("/sys/fs/cgroup/unified${path%/}/$name")
    fi
    path=$(sed -n 's/^[0-9]*:name=systemd://p' /proc/self/cgroup)
    [ -z "$path" ] || [ ! -d /sys/fs/cgroup/systemd ] || dirs+=("/sys/fs/cgroup/systemd${path%/}/$name")
  fi
  for dir in "${dirs[@]}"; do
    if mkdir -p "$dir" 2>/dev/null; then own_cgroups+=("$dir"); else
      echo "package-test.sh: cannot make the control group $dir: the booted root shares the one this test runs in"
    fi
  done
}
# Once the booted root has ended: its group goes, innermost folders first (a process that is
# still ending keeps its folder a moment).
remove_own_cgroup()
{
  local dir _
  for dir in "${own_cgroups[@]}"; do
    for _ in $(seq 50); do
      find "$dir" -depth -type d -exec rmdir {} + 2>/dev/null || true
      [ -d "$dir" ] || break
      sleep 0.1
    done
    [ ! -d "$dir" ] || echo "package-test.sh: the control group $dir is left: processes of the booted root are still in it" >&2
  done
  own_cgroups=()
}
cleanup()
{
  local i pid
  # A booted root ends with its nspawn (its processes are in a namespace of their own).
  if [ -n "${nspawn_pid:-}" ] && kill -0 "$nspawn_pid" 2>/dev/null; then
    kill -KILL "$nspawn_pid" 2>/dev/null || true
    wait "$nspawn_pid" 2>/dev/null || true
  fi
  for pid in $(root_processes | cut -d' ' -f1); do kill -KILL "$pid" 2>/dev/null || true; done
  remove_own_cgroup
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[i]}" 2>/dev/null || true; done
  # Only when nothing is mounted in the root any more does it go.
  if ! grep -qF " $root" /proc/self/mounts; then rm -rf --one-file-system "$work"; else
    echo "package-test.sh: $root still has mounts; left in place" >&2; fi
}
trap cleanup EXIT
# A stop (ctest's timeout, Ctrl-C) still ends the booted root and unmounts it.
trap 'exit 143' TERM INT

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
started=$(date +%s)
step_started=$started
step() { local now; now=$(date +%s); echo; echo "=== [$((now - started)) s] $*"; step_started=$now; }
took() { echo "--- took $(( $(date +%s) - step_started )) s"; }
# Runs a command in the root: as root, or as the user station with --user.
in_root()
{
  local who=()
  if [ "$1" = --user ]; then shift; who=(--userspec=station:station); fi
  echo "\$ $*"
  chroot "${who[@]}" "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME="${HOME_IN_ROOT:-/root}" \
    DEBIAN_FRONTEND=noninteractive LANG=C.UTF-8 "$@"
}

# The root lives in memory (about 600 MB), so that it goes at once at the end. The smallest root
# apt works in, and useradd; apt keeps its package lists for the install.
mkdir -p "$root"
mount -t tmpfs -o mode=755,size=2g tmpfs "$root" && mounted+=("$root")
# systemd in the root when it can be booted: the services are then tried under systemd itself.
can_boot=
if [ "${SORVANE_PACKAGE_TEST_BOOT:-1}" = 0 ]; then
  echo "The root is not booted (SORVANE_PACKAGE_TEST_BOOT=0): the maintainer scripts run with stand-ins."
elif ! command -v systemd-nspawn >/dev/null; then
  echo "The root cannot be booted here (no systemd-nspawn; apt-get install systemd-container): the maintainer scripts run with stand-ins."
else
  can_boot=1
fi
include=passwd
[ -z "$can_boot" ] || include=passwd,systemd,systemd-sysv,dbus,libpam-systemd,procps
step "mmdebstrap --variant=apt --include=$include --skip=cleanup/apt/lists bookworm $root ${sources[*]}"
mmdebstrap --quiet --variant=apt --include="$include" --skip=cleanup/apt/lists bookworm "$root" "${sources[@]}"
took

# What the station needs of a running machine when it is not booted: /proc, a /dev of its own
# with pseudo-terminals (positioner-sim's link), /run.
machine_mounts=()
mount_machine()
{
  mount -t proc proc "$root/proc" && mounted+=("$root/proc") && machine_mounts+=("$root/proc")
  mount -t tmpfs -o mode=755 tmpfs "$root/dev" && mounted+=("$root/dev") && machine_mounts+=("$root/dev")
  for node in null zero random urandom tty; do cp -a "/dev/$node" "$root/dev/"; done
  mkdir -p "$root/dev/pts" "$root/dev/shm"
  mount -t devpts -o newinstance,ptmxmode=0666,mode=620 devpts "$root/dev/pts" && mounted+=("$root/dev/pts") &&
    machine_mounts+=("$root/dev/pts")
  ln -s pts/ptmx "$root/dev/ptmx"
  mount -t tmpfs tmpfs "$root/dev/shm" && mounted+=("$root/dev/shm") && machine_mounts+=("$root/dev/shm")
  mount -t tmpfs -o mode=755 tmpfs "$root/run" && mounted+=("$root/run") && machine_mounts+=("$root/run")
}
unmount_machine()
{
  local i
  for ((i = ${#machine_mounts[@]} - 1; i >= 0; i--)); do umount -l "${machine_mounts[i]}" 2>/dev/null || true; done
  machine_mounts=()
}
mount_machine

step "apt-get install ./$(basename "$deb") in the root"
cp "$deb" "$root/tmp/"
cp -L /etc/resolv.conf "$root/etc/resolv.conf"
in_root apt-get install -y -q --no-install-recommends "/tmp/$(basename "$deb")" > "$work/install.log" 2>&1 ||
  { tail -n 30 "$work/install.log" >&2; fail "apt-get install"; exit 1; }
grep -E '^(Setting up sorvane|[0-9]+ upgraded)' "$work/install.log" || true
took
in_root dpkg -L sorvane > "$work/files"
in_root dpkg-query -W -f='${Version} ${Depends}\n' sorvane
for unit in /usr/lib/systemd/system/sorvane@.service /usr/lib/systemd/user/sorvane.service \
            /usr/libexec/sorvane/sorvane-service /usr/share/doc/sorvane/copyright; do
  grep -qxF "$unit" "$work/files" || fail "the package does not hold $unit"
done
[ -e "$root/usr/share/zoneinfo/UTC" ] || fail "tzdata was not installed with the package"

step "the demo station for 3 frames as user station"
in_root useradd --create-home --shell /bin/bash station
demo_status=0
HOME_IN_ROOT=/home/station in_root --user /usr/libexec/sorvane/run-demo-station /home/station/demo --frames 3 \
  > "$work/demo.out" 2>&1 || demo_status=$?
cat "$work/demo.out"
[ "$demo_status" -eq 0 ] || fail "run-demo-station --frames 3 ended with $demo_status"
took
results=$(sed -n 's/^Results: //p' "$work/demo.out")
if [ -z "$results" ]; then
  fail "run-demo-station named no results file"
else
  HOME_IN_ROOT=/home/station in_root --user /usr/libexec/sorvane/rlt-check "$results" > "$work/check.out" 2>&1 || true
  cat "$work/check.out"
  grep -qx 'records: 3' "$work/check.out" || fail "rlt-check does not read 3 records back"
  zone=$(sed -n 's/^time zone: //p' "$work/check.out")
  if [ -z "$zone" ] || [ "$zone" = "(none)" ]; then fail "the results carry no time zone's name"; fi
  if grep -rqsF 'Unexpected failure of GetTimeZoneInformation API.' "$root/home/station/demo/logs"; then
    fail "the status log says the time zone is unknown"
  fi
  if grep -rqsE 'opening RAD file /usr/' "$root/home/station/demo/logs"; then
    fail "the station tries to write beside its program: $(grep -rhoE '[^]]*opening RAD file /usr/[^ ]*' "$root/home/station/demo/logs" | head -1)"
  fi
fi
if find "$root/usr" -newer "$work/files" -type f | grep . > /dev/null; then
  fail "the run wrote under /usr: $(find "$root/usr" -newer "$work/files" -type f | head -5 | tr '\n' ' ')"
fi

step "sorvane-service on the demo station as user station (what sorvane@station.service runs)"
mkdir -p "$root/etc/sorvane"
printf 'SORVANE_MACRO="%s"\nSORVANE_START_IN="%s"\n' /home/station/demo/demo.mac /home/station/demo > "$root/etc/sorvane/station.env"
cat "$root/etc/sorvane/station.env"
# The run's stop after 3 frames: one more "stop after count" line in the status logs than before.
stops() { cat "$root"/home/station/demo/logs/*.log 2>/dev/null | grep -cF 'Stop since the "stop after count" has been reached' || true; }
stops_before=$(stops)
sleep 1
service_started=$(date +%s)
echo "\$ sorvane-service (as station, with /etc/sorvane/station.env)"
chroot --userspec=station:station "$root" /usr/bin/env -i PATH=/usr/bin:/bin HOME=/home/station LANG=C.UTF-8 \
  /bin/sh -c 'set -a; . /etc/sorvane/station.env; set +a; export QT_QPA_PLATFORM=offscreen SORVANE_UNATTENDED=1
              exec /usr/libexec/sorvane/sorvane-service' > "$work/service.out" 2>&1 &
service=$!
newest()
{
  { find "$root/home/station/demo/$1" -maxdepth 1 -name "$2" -newermt "@$service_started" -printf '%T@ %p\n' \
      2>/dev/null || true; } | sort -n | tail -1 | cut -d' ' -f2-
}
stopped=
for _ in $(seq 300); do
  if [ "$(stops)" -gt "$stops_before" ]; then stopped=1; break; fi
  kill -0 "$service" 2>/dev/null || break
  sleep 0.5
done
kill -TERM "$service" 2>/dev/null || true
status=0
wait "$service" || status=$?
echo "sorvane-service ended with $status after SIGTERM"
grep -v -E '^dbus-daemon\[|^kav|XDG_RUNTIME_DIR|This plugin does not support' "$work/service.out" | tail -n 5 || true
left_running=$(root_processes)
[ -z "$left_running" ] || fail "processes outlived sorvane-service: $left_running"
[ -n "$stopped" ] || { fail "the service's run did not stop after 3 frames within 150 s"; tail -n 20 "$work/service.out" >&2; }
[ "$status" -eq 0 ] || fail "sorvane-service ended with $status on SIGTERM"
service_results=$(newest data '*.rlt')
if [ -n "$service_results" ]; then
  in_root --user /usr/libexec/sorvane/rlt-check "${service_results#"$root"}" | grep -E '^(records|time zone):' || true
  in_root --user /usr/libexec/sorvane/rlt-check "${service_results#"$root"}" | grep -x 'records: 3' > /dev/null ||
    fail "the service's run does not read back 3 records"
else
  fail "the service's run wrote no results file"
fi
took

# Under systemd itself, where the root can be booted: the container's systemd, reached through
# its namespaces (nsenter), the root's own mounts in place of those made above.
booted=
nspawn_pid=
leader=
in_boot()
{
  echo "# $*"
  nsenter -t "$leader" -a /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive SYSTEMD_PAGER= "$@"
}
quiet_in_boot() { nsenter -t "$leader" -a /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 SYSTEMD_PAGER= "$@"; }
boot_root()
{
  local state _
  unmount_machine
  make_own_cgroup
  # nspawn starts in this run's group (the subshell moves itself there, then becomes nspawn).
  ( for dir in "${own_cgroups[@]}"; do
      echo "$BASHPID" 2>/dev/null > "$dir/cgroup.procs" || echo "package-test.sh: cannot move systemd-nspawn into $dir"
    done
    exec systemd-nspawn --quiet -D "$root" -b --register=no --keep-unit --console=pipe -M "sorvane-test-$$" ) \
    > "$work/boot.log" 2>&1 &
  nspawn_pid=$!
  for _ in $(seq 300); do
    kill -0 "$nspawn_pid" 2>/dev/null || break
    leader=$(pgrep -P "$nspawn_pid" | head -1)
    if [ -n "$leader" ]; then
      state=$(quiet_in_boot systemctl is-system-running 2>/dev/null) || true
      case "$state" in running|degraded) return 0 ;; esac
    fi
    sleep 0.2
  done
  return 1
}
power_off()
{
  local _
  quiet_in_boot systemctl poweroff >/dev/null 2>&1 || true
  for _ in $(seq 150); do kill -0 "$nspawn_pid" 2>/dev/null || break; sleep 0.2; done
  kill -KILL "$nspawn_pid" 2>/dev/null || true
  wait "$nspawn_pid" 2>/dev/null || true
  nspawn_pid=
  remove_own_cgroup
  mount_machine
}
# Where the booted root's systemd runs, as this machine sees it.
root_cgroup() { grep -E '^0::|:name=systemd:' "/proc/$leader/cgroup" 2>/dev/null | head -n 1 | cut -d: -f3-; }
unit=sorvane@station.service
unit_state() { quiet_in_boot systemctl show "$1" -p ActiveState -p Result -p NRestarts -p ExecMainStatus | tr '\n' ' '; }
# ActiveState of the unit once it has settled (not activating, deactivating or waiting to restart).
settled_state() # UNIT [SECONDS, 60 by default]
{
  local state deadline=$(( $(date +%s) + ${2:-60} ))
  while :; do
    state=$(quiet_in_boot systemctl show "$1" -p ActiveState -p SubState --value | tr '\n' ' ')
    case "$state" in "active running "|"failed "*|"inactive "*) break ;; esac
    [ "$(date +%s)" -lt "$deadline" ] || break
    sleep 0.2
  done
  echo "${state%% *}"
}
journal_since() { quiet_in_boot journalctl -q --no-pager -o cat --since "@$2" -u "$1"; }
# Why a start or restart of the unit was refused: its state, its journal's last lines and what
# systemd said of control groups (status 219 is one it could not use).
refusal()
{
  echo "$(unit_state "$unit") (the booted root's control group: $(root_cgroup))"
  quiet_in_boot journalctl -q --no-pager -b -o short-monotonic | grep -aiE 'cgroup|sorvane@station' | tail -n 12
}
# The settings as an administrator with umask 077 writes them: readable by root alone (systemd
# reads them; the station's user does not need to).
settings() { rm -f "$root/etc/sorvane/station.env"; (umask 077; printf '%s\n' "$@" > "$root/etc/sorvane/station.env"); }
# The device faults a stop must not leave in the status log.
device_faults='Communication failure|Positioner server failed|Skipping collection|connection dropped|Not connected to D-Bus'

if [ -n "$can_boot" ]; then
  step "systemd-nspawn -b: the root booted with systemd"
  # The booted root has a /tmp of its own: the package waits in /root.
  cp "$deb" "$root/root/"
  if boot_root; then
    booted=1
    quiet_in_boot systemctl --version | head -1
    echo "the booted root's control group: $(root_cgroup)"
  else
    echo "The root did not boot under systemd-nspawn here (see below): the maintainer scripts run with stand-ins."
    tail -n 15 "$work/boot.log"
    [ -z "$nspawn_pid" ] || kill -KILL "$nspawn_pid" 2>/dev/null || true
    wait "$nspawn_pid" 2>/dev/null || true
    nspawn_pid=
    remove_own_cgroup
    mount_machine
  fi
  took
fi

if [ -n "$booted" ]; then
  step "systemctl start $unit, then five restarts in a row"
  settings "SORVANE_MACRO=/home/station/demo/demo.mac" "SORVANE_START_IN=/home/station/demo"
  echo "settings: $(stat -c '%a %U' "$root/etc/sorvane/station.env") /etc/sorvane/station.env"
  in_boot systemctl start "$unit" || fail "systemctl start $unit failed: $(refusal)"
  for round in 1 2 3 4 5; do
    in_boot systemctl restart "$unit" || fail "restart $round of $unit was refused: $(refusal)"
    sleep 1
  done
  state=$(settled_state "$unit")
  echo "after five restarts: $(unit_state "$unit")"
  [ "$state" = active ] || fail "five restarts left $unit $state: $(journal_since "$unit" "$step_started" | tail -n 5)"
  took

  step "systemctl stop $unit: the station ends before its bus and its device servers"
  sleep 5  # into the run: the devices connected
  stop_started=$(date +%s)
  in_boot systemctl stop "$unit" || fail "systemctl stop $unit failed"
  echo "stopped in $(( $(date +%s) - stop_started )) s: $(unit_state "$unit")"
  log=$(ls -t "$root"/home/station/demo/logs/kav*.log 2>/dev/null | head -1)
  faults=$( { [ -n "$log" ] && grep -aE "$device_faults" "$log"; journal_since "$unit" "$stop_started" | grep -aE "$device_faults"; } || true)
  [ -z "$faults" ] || fail "the stop left device faults: $faults"
  [ -n "$log" ] && tail -n 3 "$log"
  left=$(quiet_in_boot pgrep -a -u station || true)
  [ -z "$left" ] || fail "processes of the station outlived the stop: $left"
  took

  step "dpkg -i the package again (an upgrade): a stopped station stays stopped, a running one restarts"
  in_boot dpkg -i "/root/$(basename "$deb")" > "$work/upgrade.log" 2>&1 || { cat "$work/upgrade.log"; fail "dpkg -i"; }
  state=$(settled_state "$unit" 10)
  echo "the stopped station after the upgrade: $state"
  [ "$state" = inactive ] || fail "the upgrade started the stopped $unit ($state)"
  in_boot systemctl start "$unit" || fail "systemctl start $unit failed: $(refusal)"
  before=$(quiet_in_boot systemctl show "$unit" -p MainPID --value)
  in_boot dpkg -i "/root/$(basename "$deb")" >> "$work/upgrade.log" 2>&1 || { cat "$work/upgrade.log"; fail "dpkg -i"; }
  state=$(settled_state "$unit")
  after=$(quiet_in_boot systemctl show "$unit" -p MainPID --value)
  echo "the running station after the upgrade: $state, main process $before before, $after after"
  [ "$state" = active ] && [ "$after" != "$before" ] || fail "the upgrade did not restart the running $unit ($state, $before, $after)"
  in_boot systemctl stop "$unit"
  took

  step "the user's sorvane.service (lingering): an upgrade leaves it stopped, or restarts it when it runs"
  as_station() { quiet_in_boot runuser -u station -- env XDG_RUNTIME_DIR=/run/user/1000 \
                   DBUS_SESSION_BUS_ADDRESS=unix:path=/run/user/1000/bus systemctl --user "$@"; }
  user_state() { as_station show sorvane.service -p ActiveState -p SubState --value 2>/dev/null | tr '\n' ' '; }
  user_settled()
  {
    local s deadline=$(( $(date +%s) + 60 ))
    while :; do
      s=$(user_state)
      case "$s" in "active running "|"failed "*|"inactive "*) break ;; esac
      [ "$(date +%s)" -lt "$deadline" ] || break
      sleep 0.2
    done
    echo "${s%% *}"
  }
  in_boot loginctl enable-linger station
  for _ in $(seq 100); do [ "$(quiet_in_boot systemctl is-active user@1000.service)" = active ] && break; sleep 0.2; done
  mkdir -p "$root/home/station/.config/sorvane"
  printf 'SORVANE_MACRO=/home/station/demo/demo.mac\nSORVANE_START_IN=/home/station/demo\n' > "$root/home/station/.config/sorvane/service.env"
  chown -R --reference="$root/home/station" "$root/home/station/.config"
  in_boot dpkg -i "/root/$(basename "$deb")" >> "$work/upgrade.log" 2>&1 || { cat "$work/upgrade.log"; fail "dpkg -i"; }
  state=$(user_settled)
  echo "the user's stopped station after the upgrade: $state"
  [ "$state" = inactive ] || fail "the upgrade started the user's stopped sorvane.service ($state)"
  if as_station start sorvane.service; then
    before=$(as_station show sorvane.service -p MainPID --value)
    in_boot dpkg -i "/root/$(basename "$deb")" >> "$work/upgrade.log" 2>&1 || { cat "$work/upgrade.log"; fail "dpkg -i"; }
    state=$(user_settled)
    after=$(as_station show sorvane.service -p MainPID --value)
    echo "the user's running station after the upgrade: $state, main process $before before, $after after"
    [ "$state" = active ] && [ "$after" != "$before" ] || fail "the upgrade did not restart the user's running sorvane.service ($state, $before, $after)"
  else
    fail "systemctl --user start sorvane.service failed: $(user_state)"
    quiet_in_boot journalctl -q --no-pager -o cat _UID=1000 | tail -n 8
  fi
  as_station stop sorvane.service
  rm -f "$root/home/station/.config/sorvane/service.env"
  in_boot loginctl disable-linger station
  took

  step "a station that cannot work fails: a missing macro, an unwritable results folder, no settings file"
  # Missing macro: a setting to mend, not retried.
  settings "SORVANE_MACRO=/home/station/demo/nosuch.mac" "SORVANE_START_IN=/home/station/demo"
  since=$(date +%s)
  if in_boot systemctl start "$unit"; then fail "systemctl start with a missing macro succeeded"; fi
  state=$(settled_state "$unit")
  echo "missing macro: $(unit_state "$unit")"
  journal_since "$unit" "$since" | grep -aE 'nosuch|status=' | head -n 4
  [ "$state" = failed ] || fail "a missing macro left $unit $state"
  journal_since "$unit" "$since" | grep -F "cannot open the macro /home/station/demo/nosuch.mac" > /dev/null ||
    fail "the journal does not say that the macro cannot be opened"
  case "$(unit_state "$unit")" in *NRestarts=0*) ;; *) fail "a missing macro was retried: $(unit_state "$unit")" ;; esac
  quiet_in_boot systemctl reset-failed "$unit"

  # Unwritable results folder: retried, then given up (a failure limit of 2, restarts 1 s apart).
  settings "SORVANE_MACRO=/home/station/demo/demo.mac" "SORVANE_START_IN=/home/station/demo" "SORVANE_FAILURE_LIMIT=2"
  mkdir -p "$root/etc/systemd/system/$unit.d"
  printf '[Service]\nRestartSec=1\n' > "$root/etc/systemd/system/$unit.d/quick.conf"
  quiet_in_boot systemctl daemon-reload
  chmod 555 "$root/home/station/demo/data"
  since=$(date +%s)
  in_boot systemctl start "$unit" || true
  deadline=$(( $(date +%s) + 90 ))
  while [ "$(date +%s)" -lt "$deadline" ]; do
    [ "$(quiet_in_boot systemctl show "$unit" -p ActiveState --value)" = failed ] && break
    sleep 0.5
  done
  echo "unwritable results folder: $(unit_state "$unit")"
  journal_since "$unit" "$since" | grep -aE 'cannot go on|not restarted|status=' | head -n 6
  [ "$(quiet_in_boot systemctl show "$unit" -p ActiveState --value)" = failed ] ||
    fail "an unwritable results folder left $unit $(unit_state "$unit")"
  journal_since "$unit" "$since" | grep -F "an output file cannot be created (cannot create /home/station/demo/data/" > /dev/null ||
    fail "the journal does not say that the results file cannot be created"
  journal_since "$unit" "$since" | grep -F "not restarted again" > /dev/null || fail "the service did not say that it gave up"
  chmod 755 "$root/home/station/demo/data"
  rm -rf "$root/etc/systemd/system/$unit.d"
  quiet_in_boot systemctl daemon-reload
  quiet_in_boot systemctl reset-failed "$unit"

  # No settings file: the start fails, naming the file.
  since=$(date +%s)
  if in_boot systemctl start sorvane@nobody.service; then fail "systemctl start sorvane@nobody.service succeeded"; fi
  journal_since sorvane@nobody.service "$since" | head -n 3
  journal_since sorvane@nobody.service "$since" | grep -F "/etc/sorvane/nobody.env" > /dev/null ||
    fail "the journal does not name the missing /etc/sorvane/nobody.env"
  case "$(unit_state sorvane@nobody.service)" in *NRestarts=0*) ;; *) fail "a missing settings file was retried" ;; esac
  took

  step "a station that stops working ends with its status: a macro that does not parse, a stopped run, a results folder taken away"
  # A short watchdog and quick restarts; the failure limit out of the way.
  mkdir -p "$root/etc/systemd/system/$unit.d"
  printf '[Service]\nWatchdogSec=6\nRestartSec=1\n' > "$root/etc/systemd/system/$unit.d/quick.conf"
  quiet_in_boot systemctl daemon-reload
  # Waits until the unit's journal since SINCE holds TEXT (SECONDS, 120 by default).
  journal_says() # SINCE TEXT [SECONDS]
  {
    local deadline=$(( $(date +%s) + ${3:-120} ))
    until journal_since "$unit" "$1" | grep -aF -- "$2" > /dev/null; do
      [ "$(date +%s)" -lt "$deadline" ] || return 1
      sleep 0.5
    done
  }
  # The status the station's last run ended with, as the journal of the service tells it.
  # The status the station gave with the cause (text) since then: the journal of that second may
  # hold the step before's ending, and a restart after it may end otherwise.
  ended_with() { journal_since "$unit" "$1" | grep -aF "$2" | grep -aoE 'ending with exit status [0-9]+' | head -n 1 | grep -oE '[0-9]+$'; }

  # A macro that does not parse: never ready, the start fails with 65, not retried.
  printf 'SetupSite(;\n' > "$root/home/station/demo/broken.mac"
  chown --reference="$root/home/station" "$root/home/station/demo/broken.mac"
  settings "SORVANE_MACRO=/home/station/demo/broken.mac" "SORVANE_START_IN=/home/station/demo"
  since=$(date +%s)
  if in_boot systemctl start "$unit"; then fail "systemctl start with a macro that does not parse succeeded"; fi
  state=$(settled_state "$unit")
  echo "a macro that does not parse: $(unit_state "$unit")"
  journal_since "$unit" "$since" | grep -aF 'cannot go on' | head -n 2
  [ "$state" = failed ] || fail "a macro that does not parse left $unit $state"
  case "$(unit_state "$unit")" in *ExecMainStatus=65*NRestarts=0*|*NRestarts=0*ExecMainStatus=65*) ;;
    *) fail "a macro that does not parse did not end with 65, unretried: $(unit_state "$unit")" ;; esac
  [ "$(journal_since "$unit" "$since" | grep -caF 'The unattended run cannot go on: the macro does not parse (/home/station/demo/broken.mac, line 1: Syntax error')" -eq 1 ] ||
    fail "the journal does not say once where the macro does not parse"
  quiet_in_boot systemctl reset-failed "$unit"

  # A run that stops (the demo stops after its 3 frames): the watchdog is fed no more, the
  # station ends with 75 and is restarted.
  settings "SORVANE_MACRO=/home/station/demo/demo.mac" "SORVANE_START_IN=/home/station/demo"
  since=$(date +%s)
  in_boot systemctl start "$unit" || fail "systemctl start $unit failed: $(refusal)"
  journal_says "$since" "the run has stopped and does not start again" 180 ||
    fail "a stopped run did not end the station: $(unit_state "$unit")"
  journal_since "$unit" "$since" | grep -aE 'cannot go on|status=' | head -n 3
  [ "$(ended_with "$since" "the run has stopped and does not start again")" = 75 ] || fail "a stopped run did not end with 75: $(journal_since "$unit" "$since" | tail -n 5)"
  journal_says "$since" "status=75" 30 || fail "systemd did not see the station end with 75"
  deadline=$(( $(date +%s) + 60 ))
  until [ "$(quiet_in_boot systemctl show "$unit" -p NRestarts --value)" -ge 1 ] || [ "$(date +%s)" -ge "$deadline" ]; do sleep 0.5; done
  echo "a stopped run: $(unit_state "$unit")"
  [ "$(quiet_in_boot systemctl show "$unit" -p NRestarts --value)" -ge 1 ] || fail "a stopped run was not restarted: $(unit_state "$unit")"
  journal_since "$unit" "$since" | grep -aF 'Watchdog timeout' > /dev/null && fail "the watchdog had to end a station that knew its run had stopped"
  in_boot systemctl stop "$unit"
  quiet_in_boot systemctl reset-failed "$unit" 2>/dev/null || true

  # A results folder taken away under a run that goes on: made again, the run goes on in new
  # files; taken away again, the station ends with 72.
  HOME_IN_ROOT=/home/station in_root --user /usr/libexec/sorvane/make_demo_station /home/station/long \
    /usr/share/sorvane /usr/share/sorvane/demo-station/demo.mac > "$work/long.out" 2>&1 ||
    { cat "$work/long.out"; fail "make_demo_station /home/station/long"; }
  settings "SORVANE_MACRO=/home/station/long/demo.mac" "SORVANE_START_IN=/home/station/long"
  # The results of the long station: a file with a record (longer than its 2,048-byte header).
  has_records() { find "$root/home/station/long/data" -maxdepth 1 -name '*.rlt' -size +2048c 2>/dev/null | grep . > /dev/null; }
  since=$(date +%s)
  in_boot systemctl start "$unit" || fail "systemctl start $unit failed: $(refusal)"
  deadline=$(( $(date +%s) + 180 ))
  until has_records || [ "$(date +%s)" -ge "$deadline" ]; do sleep 0.5; done
  if has_records; then
    rm -rf "$root/home/station/long/data"
    journal_says "$since" "it was made again, and the macro starts again" 120 ||
      fail "the results folder taken away was not made again: $(journal_since "$unit" "$since" | tail -n 5)"
    deadline=$(( $(date +%s) + 180 ))
    until has_records || [ "$(date +%s)" -ge "$deadline" ]; do sleep 0.5; done
    has_records || fail "the run did not go on in new files in the folder made again"
    [ "$(quiet_in_boot systemctl show "$unit" -p NRestarts --value)" = 0 ] || fail "the station was restarted instead"
    rm -rf "$root/home/station/long/data"
    journal_says "$since" "ending with exit status 72" 120 || fail "the results folder taken away again did not end the station"
    journal_since "$unit" "$since" | grep -aE 'went away|cannot go on' | head -n 3
    [ "$(ended_with "$since" "went away again after it was made again")" = 72 ] || fail "the results folder taken away again did not end with 72"
  else
    fail "the long demo station wrote no results within 180 s: $(journal_since "$unit" "$since" | tail -n 5)"
  fi
  in_boot systemctl stop "$unit"
  quiet_in_boot systemctl reset-failed "$unit" 2>/dev/null || true
  rm -rf "$root/etc/systemd/system/$unit.d"
  quiet_in_boot systemctl daemon-reload
  took

  # The campaign's long form waits through watchdog periods and restarts (a minute or two): it runs
  # when asked for (SORVANE_PACKAGE_HUNG_FTIR=1), as a campaign, not in every package test.
  if [ "${SORVANE_PACKAGE_HUNG_FTIR:-0}" = 1 ]; then
    step "a hung FTIR server under systemd: restarted, frames again; a stop while a restart waits counts anew; a stop under load"
    # A watchdog of 20 s, restarts 5 s apart, a stop timeout of 4 s (the service told the same) that
    # the station's close extends while it goes on (EXTEND_TIMEOUT_USEC).
    mkdir -p "$root/etc/systemd/system/$unit.d"
    printf '[Service]\nWatchdogSec=20\nRestartSec=5\nTimeoutStopSec=4\nEnvironment=SORVANE_RESTART_SEC=5 SORVANE_RESTART_GRACE=2 SORVANE_STOP_TIMEOUT_SEC=4\n' \
      > "$root/etc/systemd/system/$unit.d/hung.conf"
    quiet_in_boot systemctl daemon-reload
    HOME_IN_ROOT=/home/station in_root --user /usr/libexec/sorvane/make_demo_station /home/station/hung \
      /usr/share/sorvane /usr/share/sorvane/demo-station/demo.mac --interval 2 --time-scale 50 > "$work/hung.out" 2>&1 ||
      { cat "$work/hung.out"; fail "make_demo_station /home/station/hung"; }
    settings "SORVANE_MACRO=/home/station/hung/demo.mac" "SORVANE_START_IN=/home/station/hung"
    cp "$here/scripts/campaigns/hung-ftir.sh" "$root/root/hung-ftir.sh"
    # A results file of the station holding a record (longer than its 2,048-byte header), newer
    # than the second given; true once there is one (within SECONDS, 180 by default).
    records_since() # SINCE [SECONDS]
    {
      local deadline=$(( $(date +%s) + ${2:-180} ))
      until find "$root/home/station/hung/data" -maxdepth 1 -name '*.rlt' -size +2048c -newermt "@$1" 2>/dev/null | grep . > /dev/null; do
        [ "$(date +%s)" -lt "$deadline" ] || return 1
        sleep 0.5
      done
    }
    # brantis-sim of the unit's current start, as the booted root numbers it (in its control group
    # as /proc/PID/cgroup names it, whatever the hierarchies).
    ftir_in_unit()
    {
      local group
      group=$(quiet_in_boot systemctl show "$unit" -p ControlGroup --value)
      quiet_in_boot sh -c 'for proc in /proc/[0-9]*; do
                             [ "$(cat "$proc/comm" 2>/dev/null)" = brantis-sim ] || continue
                             awk -F: -v group="$1" '"'"'$3 == group { found = 1 } END { exit !found }'"'"' "$proc/cgroup" 2>/dev/null &&
                               { echo "${proc#/proc/}"; exit 0; }
                           done; exit 1' sh "$group"
    }
    substate() { quiet_in_boot systemctl show "$unit" -p SubState --value; }
    since=$(date +%s)
    in_boot systemctl start "$unit" || fail "systemctl start $unit failed: $(refusal)"
    if records_since "$since"; then
      # The campaign's long form, run in the booted root against its systemd: SIGSTOP of the FTIR
      # server, the unit restarted within WatchdogSec + RestartSec, SIGCONT, a frame again.
      hung_status=0
      in_boot bash /root/hung-ftir.sh --systemd "$unit" /home/station/hung/data > "$work/hung-ftir.out" 2>&1 || hung_status=$?
      sed 's/^/  /' "$work/hung-ftir.out"
      [ "$hung_status" -eq 0 ] || fail "hung-ftir.sh --systemd $unit ended with $hung_status"
      journal_since "$unit" "$since" | grep -aE 'cannot go on|failure [0-9]+ of' | head -n 2 || true
      # grep reads the whole journal (grep -q would end it early, and pipefail take that for no match).
      journal_since "$unit" "$since" | grep -aF "The unattended run cannot go on: the run has stopped" > /dev/null ||
        fail "the journal does not say that the hung station's run stopped"
      journal_since "$unit" "$since" | grep -aF "FTIR server" > /dev/null || fail "the journal does not name the FTIR server"
    else
      fail "the station wrote no results within 180 s: $(journal_since "$unit" "$since" | tail -n 5)"
    fi

    # Hung again: once the station has ended and its restart waits, the administrator stops it.
    # The next start counts its failures anew ("failure 1"), not on from the earlier ones.
    if ftir=$(ftir_in_unit); then
      since=$(date +%s)
      quiet_in_boot kill -STOP "$ftir"
      deadline=$(( $(date +%s) + 120 ))
      until [ "$(substate)" = auto-restart ] || [ "$(date +%s)" -ge "$deadline" ]; do sleep 0.2; done
      echo "hung again: $(unit_state "$unit") $(substate)"
      if [ "$(substate)" = auto-restart ]; then
        journal_since "$unit" "$since" | grep -aoE 'failure [0-9]+ of [0-9]+' | tail -n 1 || true
        in_boot systemctl stop "$unit"
        echo "stopped while its restart waited: $(unit_state "$unit")"
        # Past RestartSec and its grace: the restart that waited does not come, and a start this late
        # is the administrator's (a stop in the restart's wait runs nothing of the service).
        sleep 8
        [ "$(quiet_in_boot systemctl show "$unit" -p ActiveState --value)" = inactive ] ||
          fail "the stop while a restart waited left $unit $(unit_state "$unit")"
        since=$(date +%s)
        in_boot systemctl start "$unit" || fail "systemctl start $unit failed: $(refusal)"
        if records_since "$since" && ftir=$(ftir_in_unit); then
          quiet_in_boot kill -STOP "$ftir"
          deadline=$(( $(date +%s) + 120 ))
          until journal_since "$unit" "$since" | grep -aE 'failure [0-9]+ of' > /dev/null || [ "$(date +%s)" -ge "$deadline" ]; do sleep 0.5; done
          count=$(journal_since "$unit" "$since" | grep -aoE 'failure [0-9]+ of [0-9]+' | head -n 1 || true)
          echo "the first failure after the new start: ${count:-none}"
          [ "$count" = "failure 1 of 5" ] || fail "the start after a stop did not count anew: ${count:-no failure counted}"
          quiet_in_boot kill -CONT "$ftir" 2>/dev/null || true
        else
          fail "the start after the stop saved no frame: $(journal_since "$unit" "$since" | tail -n 5)"
        fi
      else
        fail "the hung station did not end and wait for its restart: $(unit_state "$unit")"
      fi
    else
      fail "no brantis-sim in $unit after its restart"
    fi

    # A stop on a machine loaded to twice its cores: the close takes longer than the stop timeout
    # of 4 s allows, asks for more, and ends 0 (no SIGKILL, no 80).
    deadline=$(( $(date +%s) + 120 ))
    until [ "$(substate)" = running ] || [ "$(date +%s)" -ge "$deadline" ]; do sleep 0.5; done
    since=$(date +%s)
    records_since "$since" 180 || fail "the station measures no more before the stop under load: $(unit_state "$unit")"
    load=()
    for _ in $(seq $(( 2 * $(nproc) ))); do ( while :; do :; done ) & load+=($!); done
    stop_started=$(date +%s)
    in_boot systemctl stop "$unit" || fail "systemctl stop $unit under load failed"
    stop_took=$(( $(date +%s) - stop_started ))
    for pid in "${load[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${load[@]}"; do wait "$pid" 2>/dev/null || true; done
    echo "stopped under load in $stop_took s (TimeoutStopSec 4 s): $(unit_state "$unit")"
    journal_since "$unit" "$stop_started" | grep -aE 'timed out|Killing|not closed in time' | head -n 3 || true
    [ "$(quiet_in_boot systemctl show "$unit" -p Result --value)" = success ] &&
      [ "$(quiet_in_boot systemctl show "$unit" -p ExecMainStatus --value)" = 0 ] ||
      fail "the stop under load did not end 0: $(unit_state "$unit")"
    if journal_since "$unit" "$stop_started" | grep -aE "State 'stop-sigterm' timed out|not closed in time" > /dev/null; then
      fail "the stop under load was cut"
    fi
    quiet_in_boot systemctl reset-failed "$unit" 2>/dev/null || true
    rm -rf "$root/etc/systemd/system/$unit.d"
    quiet_in_boot systemctl daemon-reload
    took
  else
    echo "The hung FTIR server under systemd is left out (SORVANE_PACKAGE_HUNG_FTIR=1 runs it)."
  fi

  # The no-frame campaign's long form (a minute or so), asked for the same way
  # (SORVANE_PACKAGE_NO_FRAME_RESTARTS=1): the unit started and stopped before its first frame,
  # a demo station at its own pace whose results folder is empty to begin with.
  if [ "${SORVANE_PACKAGE_NO_FRAME_RESTARTS:-0}" = 1 ]; then
    step "starts and stops under systemd before the first frame: no file left, the next start takes the day's first name"
    HOME_IN_ROOT=/home/station in_root --user /usr/libexec/sorvane/make_demo_station /home/station/no-frame \
      /usr/share/sorvane /usr/share/sorvane/demo-station/demo.mac > "$work/no-frame.out" 2>&1 ||
      { cat "$work/no-frame.out"; fail "make_demo_station /home/station/no-frame"; }
    settings "SORVANE_MACRO=/home/station/no-frame/demo.mac" "SORVANE_START_IN=/home/station/no-frame"
    cp "$here/scripts/campaigns/no-frame-restarts.sh" "$root/root/no-frame-restarts.sh"
    no_frame_status=0
    in_boot bash /root/no-frame-restarts.sh --systemd "$unit" /home/station/no-frame/data 5 \
      > "$work/no-frame-restarts.out" 2>&1 || no_frame_status=$?
    sed 's/^/  /' "$work/no-frame-restarts.out"
    [ "$no_frame_status" -eq 0 ] || fail "no-frame-restarts.sh --systemd $unit ended with $no_frame_status"
    quiet_in_boot systemctl reset-failed "$unit" 2>/dev/null || true
    took
  else
    echo "The starts and stops before a first frame under systemd are left out (SORVANE_PACKAGE_NO_FRAME_RESTARTS=1 runs them)."
  fi

  # The full-disk campaign's long form (two minutes or so), asked for the same way
  # (SORVANE_PACKAGE_DISK_FULL_ENDS=1): the unit's results folder on a small tmpfs that the
  # campaign mounts in the booted root and fills after three records.
  if [ "${SORVANE_PACKAGE_DISK_FULL_ENDS:-0}" = 1 ]; then
    step "a full results disk under systemd: ends with 71, restarted without giving up, stores again once space is back"
    # A watchdog of 20 s (the station ends 10 s after its last frame stored), restarts 5 s apart.
    mkdir -p "$root/etc/systemd/system/$unit.d"
    printf '[Service]\nWatchdogSec=20\nRestartSec=5\nEnvironment=SORVANE_RESTART_SEC=5\n' \
      > "$root/etc/systemd/system/$unit.d/disk-full.conf"
    quiet_in_boot systemctl daemon-reload
    HOME_IN_ROOT=/home/station in_root --user /usr/libexec/sorvane/make_demo_station /home/station/disk-full \
      /usr/share/sorvane /usr/share/sorvane/demo-station/demo.mac --interval 1 --time-scale 50 --no-positioner --steady \
      > "$work/disk-full.out" 2>&1 || { cat "$work/disk-full.out"; fail "make_demo_station /home/station/disk-full"; }
    # A failure limit of 2: the three ends with 71 the campaign waits for would make the service
    # give up (79) were they counted as failures.
    settings "SORVANE_MACRO=/home/station/disk-full/demo.mac" "SORVANE_START_IN=/home/station/disk-full" "SORVANE_FAILURE_LIMIT=2"
    cp "$here/scripts/campaigns/disk-full-ends.sh" "$root/root/disk-full-ends.sh"
    disk_full_status=0
    in_boot bash /root/disk-full-ends.sh --systemd "$unit" /home/station/disk-full/data 3 \
      > "$work/disk-full-ends.out" 2>&1 || disk_full_status=$?
    sed 's/^/  /' "$work/disk-full-ends.out"
    case "$disk_full_status" in
      0) ;;
      77) echo "The full results disk under systemd was skipped: no tmpfs could be mounted in the booted root." ;;
      *) fail "disk-full-ends.sh --systemd $unit ended with $disk_full_status" ;;
    esac
    if quiet_in_boot findmnt -n /home/station/disk-full/data > /dev/null; then
      fail "the campaign left its tmpfs on /home/station/disk-full/data"
      quiet_in_boot umount -l /home/station/disk-full/data || true
    fi
    quiet_in_boot systemctl stop "$unit" 2>/dev/null || true
    quiet_in_boot systemctl reset-failed "$unit" 2>/dev/null || true
    rm -rf "$root/etc/systemd/system/$unit.d"
    quiet_in_boot systemctl daemon-reload
    took
  else
    echo "The full results disk under systemd is left out (SORVANE_PACKAGE_DISK_FULL_ENDS=1 runs it)."
  fi

  step "apt-get remove sorvane, with $unit enabled and running; apt-get purge sorvane"
  settings "SORVANE_MACRO=/home/station/demo/demo.mac" "SORVANE_START_IN=/home/station/demo"
  in_boot systemctl enable --now "$unit" 2>&1 || fail "systemctl enable --now $unit"
  in_boot apt-get remove -y -q sorvane > "$work/remove.log" 2>&1 || { cat "$work/remove.log" >&2; fail "apt-get remove"; }
  grep -E '^Removing sorvane' "$work/remove.log" || true
  running=$(quiet_in_boot pgrep -a -u station || true)
  [ -z "$running" ] || fail "processes of the station run on after the removal: $running"
  link=$root/etc/systemd/system/multi-user.target.wants/$unit
  [ -L "$link" ] || fail "the removal (not a purge) forgot that $unit is enabled"
  [ -f "$root/etc/sorvane/station.env" ] || fail "a removal (not a purge) took the service's settings"
  left=$(while read -r path; do
           case "$path" in /usr/*) if [ -f "$root$path" ] || [ -L "$root$path" ]; then echo "$path"; fi ;; esac
         done < "$work/files"; true)
  [ -z "$left" ] || fail "files of the package are left under /usr: $(head -5 <<<"$left" | tr '\n' ' ')"
  echo "after the removal: enabled link ${link#"$root"} $([ -L "$link" ] && echo kept || echo gone); left under /usr: ${left:-nothing}; processes: ${running:-none}"
  in_boot apt-get purge -y -q sorvane > "$work/purge.log" 2>&1 || { cat "$work/purge.log" >&2; fail "apt-get purge"; }
  links=$(find "$root/etc/systemd" -name 'sorvane*' 2>/dev/null || true)
  [ -z "$links" ] || fail "the purge left enabled units: $links"
  [ ! -e "$root/etc/sorvane" ] || fail "/etc/sorvane is left after the purge: $(ls "$root/etc/sorvane")"
  echo "after the purge: links ${links:-none}, /etc/sorvane $([ -e "$root/etc/sorvane" ] && echo kept || echo gone)"
  took
  power_off
fi

if [ -z "$booted" ]; then
# The maintainer scripts with systemd seemingly running (/run/systemd/system, and stand-ins for
# systemctl and deb-systemd-invoke that record their calls; a user manager runs for uid 1000).
mkdir -p "$root/run/systemd/system" "$root/usr/local/bin"
for tool in systemctl deb-systemd-invoke; do
  cat > "$root/usr/local/bin/$tool" <<'STANDIN'
#!/bin/sh
echo "${0##*/} $*" >> /tmp/systemd-calls
case "$*" in *"list-units user@*.service"*) echo "user@1000.service loaded active running User Manager for UID 1000" ;; esac
exit 0
STANDIN
  chmod 755 "$root/usr/local/bin/$tool"
done
# Each line of a table: a call the step's maintainer scripts must make.
expect_calls()
{
  local call
  while read -r call; do
    [ -z "$call" ] || grep -qxF -- "$call" "$root/tmp/systemd-calls" 2>/dev/null ||
      fail "$1: no call $call (the calls: $(tr '\n' ';' < "$root/tmp/systemd-calls" 2>/dev/null))"
  done
}

step "dpkg -i the package again (an upgrade's maintainer scripts), systemd seemingly running"
rm -f "$root/tmp/systemd-calls"
in_root dpkg -i "/tmp/$(basename "$deb")" > "$work/reinstall.log" 2>&1 || { cat "$work/reinstall.log" >&2; fail "dpkg -i again"; }
cat "$root/tmp/systemd-calls" 2>/dev/null || true
expect_calls "the upgrade" <<'CALLS'
systemctl --system daemon-reload
deb-systemd-invoke try-restart sorvane@*.service
systemctl --user daemon-reload
systemctl --user try-restart sorvane.service
CALLS
if grep -qE ' (stop|disable|start|restart) ' "$root/tmp/systemd-calls" 2>/dev/null; then
  fail "the upgrade stopped, started or disabled a service: $(grep -E ' (stop|disable|start|restart) ' "$root/tmp/systemd-calls")"
fi
took

step "apt-get remove sorvane, with sorvane@station.service enabled"
rm -f "$root/tmp/systemd-calls"
mkdir -p "$root/etc/systemd/system/multi-user.target.wants"
ln -s /usr/lib/systemd/system/sorvane@.service "$root/etc/systemd/system/multi-user.target.wants/sorvane@station.service"
# apt runs dpkg on a PATH of its own (DPkg::Path): the stand-ins' folder goes first in it.
in_root apt-get remove -y -q -o DPkg::Path=/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin sorvane > "$work/remove.log" 2>&1 ||
  { cat "$work/remove.log" >&2; fail "apt-get remove"; }
grep -E '^Removing sorvane' "$work/remove.log" || true
cat "$root/tmp/systemd-calls" 2>/dev/null || true
expect_calls "the removal" <<'CALLS'
deb-systemd-invoke stop sorvane@*.service
systemctl --user stop sorvane.service
systemctl --system daemon-reload
systemctl --user daemon-reload
CALLS
left=$(while read -r path; do
         case "$path" in /usr/*) if [ -f "$root$path" ] || [ -L "$root$path" ]; then echo "$path"; fi ;; esac
       done < "$work/files"; true)
[ -z "$left" ] || fail "files of the package are left under /usr: $(head -5 <<<"$left" | tr '\n' ' ')"
for gone in /usr/lib/systemd/system/sorvane@.service /usr/lib/systemd/user/sorvane.service /usr/share/sorvane \
            /usr/libexec/sorvane; do
  [ ! -e "$root$gone" ] || fail "$gone is left after the removal"
done
links=$(find "$root/etc/systemd" -name 'sorvane*' 2>/dev/null || true)
[ -n "$links" ] || fail "the removal (not a purge) forgot the enabled instance"
station_processes=$(root_processes | grep -E 'sorvane|tovadrex|-sim|dbus-daemon' || true)
[ -z "$station_processes" ] || fail "processes of the station run on: $station_processes"
echo "left under /usr: ${left:-nothing}; links kept: ${links:-none}; processes: ${station_processes:-none}"
[ -f "$root/etc/sorvane/station.env" ] || fail "a removal (not a purge) took the service's settings"
took
fi

if [ -z "$booted" ]; then
  step "apt-get purge sorvane"
  in_root apt-get purge -y -q sorvane > "$work/purge.log" 2>&1 || { cat "$work/purge.log" >&2; fail "apt-get purge"; }
  grep -E '^Purging configuration files for sorvane' "$work/purge.log" || true
  [ ! -e "$root/etc/sorvane" ] || fail "/etc/sorvane is left after the purge: $(ls "$root/etc/sorvane")"
  links=$(find "$root/etc/systemd" -name 'sorvane*' 2>/dev/null || true)
  [ -z "$links" ] || fail "the purge left enabled units: $links"
fi
# And with no systemd running (a chroot), the maintainer scripts call none of it and succeed.
step "install, reinstall and purge in a chroot (no systemd running)"
rm -rf "$root/run/systemd/system" "$root/tmp/systemd-calls"
in_root apt-get install -y -q --no-install-recommends "/tmp/$(basename "$deb")" > "$work/again.log" 2>&1 &&
  in_root dpkg -i "/tmp/$(basename "$deb")" >> "$work/again.log" 2>&1 &&
  in_root apt-get purge -y -q sorvane >> "$work/again.log" 2>&1 ||
  { tail -n 20 "$work/again.log" >&2; fail "install, reinstall and purge without a running systemd"; }
[ ! -e "$root/tmp/systemd-calls" ] || fail "without a running systemd the scripts called: $(cat "$root/tmp/systemd-calls")"
took

echo
echo "=== $(( $(date +%s) - started )) s in all"
if [ "$failures" -ne 0 ]; then echo "package-test.sh: $failures failure(s)" >&2; exit 1; fi
echo "package-test.sh: the package installs, runs the demo as a user and as its service, and leaves nothing behind"
