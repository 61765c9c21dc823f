#!/usr/bin/env bash
# The test command: installs what is missing, builds, and runs every test (Qt tests offscreen,
# bus tests inside their own session bus). Prints how long the build and the tests took.
# TEST_JOBS sets how many tests run at once (default: three more than there are cores, so five
# on two: many tests spend most of their time waiting for the programs they start or for a
# station to end by itself. On two cores of a built tree, the benchmarks built beside: four at
# once left 84 s of the cores' time idle and took 333 s, five 11 s and 297 s. That was once the
# clang check read only the units a change touches; while it read all of them, four took 343 s
# and five 365 s). Each GoogleTest suite runs in one process
# (SORVANE_TEST_BATCHES): starting a Qt test program costs more than most of its cases, so one
# process per case spent about half the suite's time starting processes. The build fails on a
# warning (SORVANE_WERROR, for the README's compiler).
# The package in a clean Debian root (label "packaging", about 3 minutes of apt and the demo) runs
# only when the branch changes the packaging: packaging/, the package scripts, cmake/Package*,
# tests/package/ or scripts/install-deps.sh, against its merge base with main (on main itself,
# against the commit before; scripts/changed-files.sh). SORVANE_PACKAGE_TEST=1 runs it always,
# =0 never; without git to ask, it runs.
# The fuzz targets' clang build with the sanitizers (label "fuzz-build", about 8 minutes of a
# cold two-core run) is left to scripts/campaigns/fuzz-clang.sh; the tests still build every
# fuzz target with the product's compiler and replay its seeds and crashes (label "fuzz").
# SORVANE_FUZZ_BUILD_TEST=1 runs it here too. A source of that build that only gcc accepts fails
# here all the same, in the change that brings it: ClangSyntax reads with clang the units the
# fuzz targets' replay programs compile, which link what the clang build compiles
# (scripts/check-clang-syntax.sh --targets, -fsyntax-only), and ClassMembers the product's
# headers; both read what the change touches, everything when the build's setup changes.
set -euo pipefail
trap 'echo "test.sh: failed (exit $?) at: $BASH_COMMAND" >&2' ERR
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
"$here/scripts/install-deps.sh"
# Whether this change touches the packaging (0 yes, 1 no; yes when there is no base to compare
# with). The script failing otherwise fails the command: it must not pass for "no base".
packaging_changed()
{
  local changed status=0
  changed=$("$here/scripts/changed-files.sh") || status=$?
  case $status in
    0) ;;
    1) return 0 ;;
    *) echo "test.sh: scripts/changed-files.sh failed (exit $status)" >&2
       exit 1 ;;
  esac
  printf '%s\n' "$changed" | grep -E '^(packaging/|scripts/package\.sh$|scripts/package-test\.sh$|cmake/Package|tests/package/|scripts/install-deps\.sh$)' > /dev/null
}
left_out=()
case "${SORVANE_PACKAGE_TEST:-}" in
  1) ;;
  0) left_out+=(packaging) ;;
  *) if ! packaging_changed; then
       left_out+=(packaging)
       echo "The clean-root package test is left out: nothing of the packaging changed (SORVANE_PACKAGE_TEST=1 runs it)"
     fi ;;
esac
if [ "${SORVANE_FUZZ_BUILD_TEST:-0}" != 1 ]; then
  left_out+=(fuzz-build)
  echo "The fuzz targets' clang build is left out: scripts/campaigns/fuzz-clang.sh runs it (SORVANE_FUZZ_BUILD_TEST=1 runs it here)"
fi
# No test runs a benchmark: they are built beside the tests, in the time the cores are left idle
# while tests wait for the programs they start (at the lowest priority, so that the tests keep
# the cores they ask for), and their build failing fails the command all the same. On two cold
# cores that takes about a minute off. The clean-root package test builds the folder itself
# (cpack): with it in the run, they are built first.
beside=()
case " ${left_out[*]} " in *" packaging "*) beside=(--except bench) ;; esac
started=$(date +%s)
BUILD_DIR=$build SORVANE_CMAKE_OPTIONS="-DSORVANE_TEST_BATCHES=ON -DSORVANE_WERROR=ON ${SORVANE_CMAKE_OPTIONS:-}" \
  "$here/scripts/build.sh" "${beside[@]}"
built=$(date +%s)
benchmarks_pid=
if [ ${#beside[@]} -ne 0 ]; then
  nice -n 19 cmake --build "$build" -j "$(nproc)" > "$build/benchmarks-build.log" 2>&1 &
  benchmarks_pid=$!
fi
labels=()
if [ ${#left_out[@]} -ne 0 ]; then
  labels=(-LE "^($(IFS='|'; echo "${left_out[*]}"))\$")
fi
export QT_QPA_PLATFORM=offscreen
# A profile of the run's own: a test that makes no folder of its own writes its view settings
# there, not into the profile of the user who runs the tests, and a run starts from none.
profile=$(mktemp -d "${TMPDIR:-/tmp}/sorvane-tests-XXXXXX")
trap 'rm -rf "$profile"' EXIT
export XDG_CONFIG_HOME=$profile/config
cd "$build"
status=0
dbus-run-session -- ctest --output-on-failure -j "${TEST_JOBS:-$(( $(nproc) + 3 ))}" --timeout 600 "${labels[@]}" || status=$?
tested=$(date +%s)
echo "Screenshots of the tests: $build/artifacts/ (the demo station: $build/artifacts/demo-station.png)"
echo "Build: $((built - started)) s; tests: $((tested - built)) s"
built_beside=0
if [ -n "$benchmarks_pid" ]; then
  if wait "$benchmarks_pid"; then
    echo "The benchmarks were built beside the tests, done $(( $(date +%s) - built )) s after the tests started"
  else
    tail -n 40 "$build/benchmarks-build.log" >&2
    echo "test.sh: the benchmarks did not build beside the tests (the compiler's messages above; all of them in $build/benchmarks-build.log)" >&2
    built_beside=1
  fi
fi
if [ "$status" -ne 0 ]; then
  echo "test.sh: some tests failed (ctest exit $status): the failures are listed above" >&2
fi
[ "$status" -ne 0 ] || status=$built_beside
exit "$status"
