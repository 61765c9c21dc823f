#!/usr/bin/env bash
# The fuzz targets as libFuzzer builds them: every target compiled with clang, AddressSanitizer
# and UndefinedBehaviorSanitizer (fuzz/build-targets.sh, every project library they link
# instrumented again), then each run once over its seeds and kept crashes, without fuzzing.
# CI replays the same inputs through the gcc-built replay programs (CTest label "fuzz") and
# reads with clang the product headers a change touches (ClassMembers); this adds what only the
# clang build shows: a source clang refuses, a sanitizer report on an input that is already kept.
#   scripts/campaigns/fuzz-clang.sh [TARGET_FOLDER...]      e.g. fuzz-clang.sh spc ida
# Environment: BUILD_DIR (default build-fuzz-clang beside the sources, the folder
# fuzz/run-all.sh uses, so either goes on from the other's build), BUILD_JOBS (default 4).
# The first build compiles about 470 units (498 s on two cores from a cold cache); later ones
# only what changed. Ends 0 when every target built and read every input, 1 otherwise,
# 77 without clang++.
set -uo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$here/build-fuzz-clang}
command -v clang++ >/dev/null || { echo "fuzz-clang.sh: skipped, clang++ is not installed"; exit 77; }

# folder|target|input folders (the macro parser's seeds are the macro tests' macros)
targets=()
if [ $# -eq 0 ]; then
  targets+=("macro|macro_parser_fuzz|$here/tests/data/macro $here/fuzz/macro/crashes")
  for list in "$here"/fuzz/*/CMakeLists.txt; do
    grep -q 'sorvane_fuzz_target(' "$list" || continue
    set -- "$@" "$(basename "$(dirname "$list")")"
  done
fi
folders=()
for folder in "$@"; do
  name=$(sed -n 's/^sorvane_fuzz_target(\([A-Za-z0-9_]*\).*/\1/p' "$here/fuzz/$folder/CMakeLists.txt" 2>/dev/null)
  [ -n "$name" ] || { echo "fuzz-clang.sh: fuzz/$folder declares no fuzz target" >&2; exit 2; }
  folders+=("$folder")
  targets+=("$folder|$name|$here/fuzz/$folder/seeds $here/fuzz/$folder/crashes")
done

# Without folders named, build-targets.sh builds every target, the macro parser's too.
if [ ${#targets[@]} -gt ${#folders[@]} ]; then
  "$here/fuzz/build-targets.sh" "$build" || exit 1
else
  "$here/fuzz/build-targets.sh" "$build" "${folders[@]}" || exit 1
fi

failed=()
for entry in "${targets[@]}"; do
  IFS='|' read -r folder name inputs <<<"$entry"
  files=()
  for dir in $inputs; do
    [ -d "$dir" ] && while IFS= read -r -d '' f; do files+=("$f"); done \
      < <(find "$dir" -type f ! -name .keep -print0 | sort -z)
  done
  if [ ${#files[@]} -eq 0 ]; then
    echo "fuzz-clang.sh: $name has no input to read"
    failed+=("$name")
    continue
  fi
  # Files named one by one: libFuzzer runs each once and stops at the first report.
  log=$build/fuzz-clang-$folder.log
  # libFuzzer ends non-zero on a crash or a sanitizer report, and says "Executed" per input.
  if "$build/fuzz/$folder/$name" "${files[@]}" >"$log" 2>&1 &&
     [ "$(grep -c '^Executed ' "$log")" -eq ${#files[@]} ]; then
    echo "fuzz-clang.sh: $name read ${#files[@]} inputs"
  else
    echo "fuzz-clang.sh: $name failed on its inputs ($log):"
    tail -n 30 "$log"
    failed+=("$name")
  fi
done
if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz-clang.sh: failed: ${failed[*]}"
  exit 1
fi
echo "fuzz-clang.sh: ${#targets[@]} targets built with clang and the sanitizers, every input read"
