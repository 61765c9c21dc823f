#!/bin/bash
# The installed programs at a console, without a display (no DISPLAY, no WAYLAND_DISPLAY, no
# QT_QPA_PLATFORM), as a user at a text console or over ssh meets them:
# - every program the install puts in bin/ and libexec/sorvane/ answers --help and --version
#   with 0, its usage or its version, and opens no display;
# - the bus registration answers and ends with 0, writing only into the user's own data folder;
# - sorvane and tovadrex started for their windows without a display say what to set and end
#   with 69, also when DISPLAY names a display that is not there; they do not abort.
#   console_test.sh <build folder>
set -uo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d /tmp/sorvane-console-test.XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL [$program $*]" >&2; failures=$((failures + 1)); }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || { echo "FAIL: no project version in $build/CMakeCache.txt" >&2; exit 1; }

prefix=/opt/sorvane-console-test
root=$work/root$prefix
DESTDIR=$work/root cmake --install "$build" --prefix "$prefix" > "$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; echo "FAIL: cmake --install" >&2; exit 1; }

home=$work/home
mkdir -p "$home"
# A console user's environment: no display of any kind.
console() {
  (cd "$work" && env -i PATH=/usr/bin:/bin HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
                  XDG_STATE_HOME="$home/state" "$@")
}
looked_for_display() { grep -qE 'qt\.qpa|could not connect to display|Aborted|core dumped' <<<"$1"; }

programs=()
for file in "$root"/bin/* "$root"/libexec/sorvane/*; do
  [ -f "$file" ] && [ -x "$file" ] && programs+=("$file")
done
[ ${#programs[@]} -ge 11 ] || { echo "FAIL: only ${#programs[@]} programs installed: ${programs[*]}" >&2; exit 1; }
for path in "${programs[@]}"; do
  program=$(basename "$path")
  for argument in --help -h --version; do
    output=$(console "$path" "$argument" 2>&1)
    status=$?
    [ "$status" -eq 0 ] || fail "$argument]: exit $status: $(head -n 3 <<<"$output")"
    first=$(head -n 1 <<<"$output")
    case "$argument" in
      --version) [[ "$first" == "$program $version" || "$first" == "$program "*" (Sorvane $version)" ]] ||
                   fail "$argument]: not its version line \"$program $version\": $first" ;;
      *) [[ "$first" == [Uu]"sage: $program"* ]] || fail "$argument]: not its usage: $first" ;;
    esac
    if looked_for_display "$output"; then fail "$argument]: it looked for a display: $(head -n 3 <<<"$output")"; fi
  done
done

# The registration of the servers at a console.
program=tovadrex
output=$(console "$root/bin/tovadrex" -REGSERVER 2>&1) || fail "-REGSERVER]: exit $?: $output"
grep -qF "$root/bin/tovadrex" "$home/data/dbus-1/services/Tovadrex.Document.service" 2>/dev/null ||
  fail "-REGSERVER]: the service file does not start the program"
output=$(console "$root/bin/tovadrex" -UNREGSERVER 2>&1) || fail "-UNREGSERVER]: exit $?: $output"
[ ! -e "$home/data/dbus-1/services/Tovadrex.Document.service" ] || fail "-UNREGSERVER]: the service file is still there"

# The windows without a display: no display named, or one named that does not answer.
for program in sorvane tovadrex; do
  for display in "" ":97"; do
    output=$(console ${display:+DISPLAY=$display} "$root/bin/$program" 2>&1)
    status=$?
    [ "$status" -eq 69 ] || fail "DISPLAY=$display]: exit $status, not 69: $(head -n 3 <<<"$output")"
    grep -qF "$program: no display to open a window on: set DISPLAY" <<<"$output" ||
      fail "DISPLAY=$display]: it does not say what to do: $(head -n 3 <<<"$output")"
    grep -qE 'Aborted|core dumped' <<<"$output" && fail "DISPLAY=$display]: it aborted"
  done
done
if [ "$failures" -ne 0 ]; then echo "$failures failure(s)" >&2; exit 1; fi
echo "console: ${#programs[@]} programs answer --help and --version; sorvane and tovadrex end with 69 without a display"
