#!/bin/bash
# The installed station: installs the build into a temporary prefix under a DESTDIR, checks the
# desktop files, that no installed file names the build folder or holds a test fault, that
# -REGSERVER registers the installed program, and runs the installed demo station without a
# window, from outside the source tree, for 3 frames.
#   install_test.sh <build folder>
set -uo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d /tmp/sorvane-install-test.XXXXXX)
trap 'rm -rf "$work"' EXIT
prefix=/opt/sorvane-test
root=$work/root$prefix
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

echo "--- cmake --install (DESTDIR=$work/root, prefix $prefix)"
DESTDIR=$work/root cmake --install "$build" --prefix "$prefix" --strip > "$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; echo "FAIL: cmake --install" >&2; exit 1; }

for file in bin/sorvane bin/tovadrex libexec/sorvane/brantis-sim libexec/sorvane/colvey-sim \
            libexec/sorvane/wendrel-sim libexec/sorvane/quelta-sim libexec/sorvane/positioner-sim \
            libexec/sorvane/make_demo_station libexec/sorvane/run-demo-station; do
  [ -x "$root/$file" ] || fail "$file is not installed as a program"
done
for file in share/sorvane/help/index.html share/sorvane/data/data-sources/molvex2_database32.sqlite \
            share/sorvane/data/demo-library/demo.spi share/sorvane/data/demo-run/demo-run.bgd \
            share/sorvane/demo-station/demo.mac share/sorvane/station-bus/sorvane-station-bus.conf \
            share/sorvane/station-bus/services/Brantis.Document.service \
            share/applications/sorvane.desktop share/mime/packages/sorvane.xml \
            share/icons/hicolor/scalable/apps/sorvane.svg share/dbus-1/services/Sorvane.Document.service \
            share/dbus-1/services/Tovadrex.Document.service share/man/man1/sorvane.1.gz share/man/man1/tovadrex.1.gz; do
  [ -s "$root/$file" ] || fail "$file is not installed"
done

echo "--- the desktop files"
desktop-file-validate "$root/share/applications/sorvane.desktop" || fail "desktop-file-validate"
grep -qx 'Exec=sorvane %f' "$root/share/applications/sorvane.desktop" || fail "the desktop entry does not start sorvane from PATH"
xmllint --noout "$root/share/mime/packages/sorvane.xml" || fail "xmllint of the MIME package"
mkdir -p "$work/mime/packages"
cp "$root/share/mime/packages/sorvane.xml" "$work/mime/packages/"
XDG_DATA_HOME=$work update-mime-database "$work/mime" 2> "$work/mime.err" || fail "update-mime-database"
if [ -s "$work/mime.err" ]; then cat "$work/mime.err" >&2; fail "update-mime-database complained"; fi
grep -q 'application/x-sorvane-results' "$work/mime/globs2" 2>/dev/null || fail "the MIME database has no results type"
xmllint --noout "$root/share/icons/hicolor/scalable/apps/sorvane.svg" || fail "the icon is not XML"
for service in "$root"/share/dbus-1/services/*.service "$root"/share/sorvane/station-bus/services/*.service; do
  program=$(sed -n 's/^Exec="\{0,1\}\([^" ]*\)"\{0,1\}.*/\1/p' "$service")
  case "$program" in
    "$prefix"/*) [ -x "$work/root$program" ] || fail "$(basename "$service") starts $program, which is not installed" ;;
    *) fail "$(basename "$service") starts $program, outside the prefix" ;;
  esac
done
grep -q "<servicedir>$prefix/share/sorvane/station-bus/services</servicedir>" \
  "$root/share/sorvane/station-bus/sorvane-station-bus.conf" || fail "the demo bus does not look in the installed services"
for page in sorvane tovadrex; do
  zcat "$root/share/man/man1/$page.1.gz" | grep "^\.TH ${page^^} 1" > /dev/null || fail "$page.1.gz is not a manual page"
done

echo "--- no installed file names the build folder ($build)"
if found=$(grep -rlF "$build" "$work/root"); then
  fail "installed files name the build folder: $found"
fi

# The faults the tests inject live in the tests' variant of the program and in preloaded shims,
# never in what is installed.
echo "--- no test fault in the installed tree"
for hook in SORVANE_KILL_AT_CREATION_STEP SORVANE_REFUSE_TICK_TIMER SORVANE_FIRST_FRAME SORVANE_CLOSE_ON_SIGUSR1; do
  if found=$(grep -rlaF "$hook" "$work/root"); then fail "installed files hold the test fault $hook: $found"; fi
done
if found=$(find "$work/root" -name 'sorvane-faults' -o -name '*-shim.so' | grep .); then
  fail "test programs are installed: $found"
fi

echo "--- -REGSERVER registers the installed program"
home=$work/home
mkdir -p "$home"
(cd "$work" && HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config XDG_STATE_HOME=$home/state \
   QT_QPA_PLATFORM=offscreen SORVANE_UNATTENDED=1 "$root/bin/sorvane" -REGSERVER) > "$work/regserver.out" 2>&1 ||
  { cat "$work/regserver.out" >&2; fail "sorvane -REGSERVER"; }
grep -qxF "Exec=$root/bin/sorvane %f" "$home/data/applications/sorvane.desktop" 2>/dev/null ||
  fail "the registered desktop entry does not start the installed program: $(grep ^Exec "$home/data/applications/sorvane.desktop" 2>&1)"

echo "--- the installed demo station, headless, 3 frames, from $work"
cd "$work" || exit 1
# In a folder whose name holds what shells, INI files and the macro language read specially: it
# is a name like any other.
station=$work/'the "demo" station $(touch pwned) \ ü'

# Its own bus: whatever bus the test runs in stays out of the run. At the campaigns' pace (a frame
# every 2 s, the simulators 50 times faster): the demo's own frame every 10 s made two thirds of
# this test's time a wait; the clean-root package test runs the demo at its own pace. The close
# after the run's SIGTERM gets the time a loaded machine needs (the program's own 1.8 s deadline is
# TerminationSignals' subject, not this test's).
env -u DBUS_SESSION_BUS_ADDRESS -u SORVANE_SOURCE_DIR HOME="$home" SORVANE_CLOSE_DEADLINE_MS=120000 \
  "$root/libexec/sorvane/run-demo-station" "$station" --frames 3 --interval 2 --time-scale 50 \
  > "$work/demo.out" 2>&1
status=$?
cat "$work/demo.out"
if [ "$status" -ne 0 ]; then
  fail "run-demo-station ended with $status"
  tail -n 30 "$station"/logs/kav*.log "$station/sorvane.out" 2>/dev/null >&2
fi
results=$(sed -n 's/^Results: //p' "$work/demo.out")
[ -n "$results" ] && [ -s "$results" ] || fail "no results file from the installed station"
case "$results" in "$station/data/"*) ;; *) fail "results outside the station folder: $results" ;; esac
[ ! -e "$work/pwned" ] || fail "a command in the folder's name ran"
grep -q "^records: 3$" "$work/demo.out" || fail "the results file does not read back 3 records"

[ "$failures" -eq 0 ] && echo "PASS" && exit 0
exit 1
