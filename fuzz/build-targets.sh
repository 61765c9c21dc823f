#!/usr/bin/env bash
# Configures and builds every libFuzzer target with clang (-DSORVANE_FUZZ=ON: AddressSanitizer,
# UndefinedBehaviorSanitizer and the coverage instrumentation of every library they link) in a
# build folder of its own, without running any of them. run-all.sh builds its campaign's targets
# through it, and so do scripts/campaigns/fuzz-clang.sh and the CTest test
# FuzzTargetsBuildWithClang (label fuzz-build, which scripts/test.sh leaves out), to show a
# target or a library that clang refuses (the normal build uses gcc).
#
#   fuzz/build-targets.sh BUILD_FOLDER [TARGET_FOLDER...]
#
# Environment: BUILD_JOBS (default 4).
set -euo pipefail

build=${1:?usage: fuzz/build-targets.sh BUILD_FOLDER [TARGET_FOLDER...]}
shift
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${BUILD_JOBS:-4}

folders=("$@")
names=()
if [ ${#folders[@]} -eq 0 ]; then
    # The macro parser's target is declared on its own (run-macro-fuzz.sh runs it).
    names+=(macro_parser_fuzz)
    for list in "$root"/fuzz/*/CMakeLists.txt; do
        grep -q 'sorvane_fuzz_target(' "$list" && folders+=("$(basename "$(dirname "$list")")")
    done
fi
for folder in "${folders[@]}"; do
    name=$(sed -n 's/^sorvane_fuzz_target(\([A-Za-z0-9_]*\).*/\1/p' "$root/fuzz/$folder/CMakeLists.txt")
    [ -n "$name" ] || { echo "fuzz/$folder declares no fuzz target" >&2; exit 2; }
    names+=("$name")
done

command -v clang++ >/dev/null || { echo "build-targets.sh: clang++ is not installed" >&2; exit 2; }
# Paths under the sources hash alike in every checkout (ccache's base folder).
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
mkdir -p "$build"
if ! CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DSORVANE_FUZZ=ON >"$build/configure.log" 2>&1; then
    cat "$build/configure.log" >&2
    echo "build-targets.sh: configuring $build failed" >&2
    exit 1
fi
cmake --build "$build" -j"$jobs" --target "${names[@]}"
echo "build-targets.sh: ${#names[@]} fuzz targets built in $build"
