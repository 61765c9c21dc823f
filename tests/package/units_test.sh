#!/bin/bash
# The station's service units as the build writes them: systemd-analyze verify finds nothing to
# say of either (with the program they run in place), and systemd-analyze security rates each
# at most 5.0 (a station needs no privilege, no other folder than its own, no kernel interface).
#   units_test.sh <build folder>
set -uo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d /tmp/sorvane-units-test.XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
skipped=
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

prefix=$work/prefix
mkdir -p "$prefix/libexec/sorvane" "$work/units" "$work/runtime"
chmod 700 "$work/runtime"
install -m 755 "$build/packaging/sorvane-service" "$prefix/libexec/sorvane/sorvane-service"
# unit as installed | the name it is checked under | systemd-analyze's manager
units=(
  "system/sorvane@.service|sorvane@station.service|--system"
  "user/sorvane.service|sorvane.service|--user"
)
for entry in "${units[@]}"; do
  IFS='|' read -r unit name manager <<<"$entry"
  file=$work/units/$name
  sed "s|@SORVANE_INSTALL_PREFIX@|$prefix|g" "$build/packaging/systemd/$unit" > "$file"
  grep -q '@[A-Z_]*@' "$file" && fail "$unit keeps a placeholder: $(grep '@[A-Z_]*@' "$file")"
  # systemd passes sorvane-service neither its restart delay nor its stop timeout: the unit tells
  # them, and must tell the lengths it sets.
  for pair in "SORVANE_RESTART_SEC RestartSec" "SORVANE_STOP_TIMEOUT_SEC TimeoutStopSec"; do
    read -r variable key <<<"$pair"
    told=$(grep '^Environment=' "$file" | grep -o "$variable=[0-9]*" | cut -d= -f2)
    given=$(sed -n "s/^$key=//p" "$file")
    if [ -z "$told" ] || [ "$told" != "$given" ]; then
      fail "$unit tells sorvane-service $variable=${told:-nothing}, not its $key=${given:-nothing}"
    else
      echo "ok: $unit tells sorvane-service its $key"
    fi
  done

  if ! command -v systemd-analyze >/dev/null; then
    echo "SKIP: systemd-analyze verify of $unit: there is no systemd-analyze on this machine"
    skipped=1
    continue
  fi
  output=$(cd "$work/units" && XDG_RUNTIME_DIR=$work/runtime systemd-analyze "$manager" verify --man=no "$file" 2>&1)
  status=$?
  # Unknown keys and bad values are only warnings to systemd-analyze: any word about the unit fails.
  mentions=$(grep -F -e "$name" -e "$file" -e "$prefix" <<<"$output")
  if [ "$status" -ne 0 ] || [ -n "$mentions" ]; then
    fail "systemd-analyze verify of $unit (exit $status): ${mentions:-$output}"
  else
    echo "ok: systemd-analyze $manager verify $unit"
  fi

  exposure=$(cd "$work/units" && XDG_RUNTIME_DIR=$work/runtime systemd-analyze "$manager" security --offline=yes \
               --no-pager "$file" 2>&1 | sed -n 's/.*Overall exposure level for [^:]*: \([0-9.]*\).*/\1/p')
  if [ -z "$exposure" ]; then
    fail "systemd-analyze security of $unit gave no exposure level"
  elif awk -v e="$exposure" 'BEGIN { exit !(e > 5.0) }'; then
    fail "systemd-analyze security rates $unit $exposure, above 5.0"
  else
    echo "ok: systemd-analyze $manager security $unit: $exposure"
  fi
done
if [ "$failures" -ne 0 ]; then echo "$failures failure(s)" >&2; exit 1; fi
# Without systemd-analyze the test counts as skipped.
[ -z "$skipped" ] || exit 77
