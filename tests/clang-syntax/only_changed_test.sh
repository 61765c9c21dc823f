#!/usr/bin/env bash
# check-clang-syntax.sh --only-changed over a small build (its three units compiled first, so that
# ninja records each one's headers): for each list of changed files, the units read and the
# check's exit. refused_by_clang.cpp is the unit clang refuses; first_unit.cpp includes
# kinds/first/folder_header.h.
#   only_changed_test.sh CHECK BUILD_FOLDER
set -euo pipefail
check=$1; build=$2
ninja -C "$build" > /dev/null
list=$build/changed.txt
failed=0
# changed files ("," between them) | exit | what the check must print
while IFS='|' read -r files status expected; do
  tr ',' '\n' <<< "$files" > "$list"
  set +e
  out=$(BUILD_DIR=$build bash "$check" --only-changed "$list" tests/clang-syntax 2>&1)
  code=$?
  set -e
  if [ "$code" != "$status" ] || ! grep -F -- "$expected" <<< "$out" > /dev/null; then
    echo "changed: $files: exit $code, wanted $status and \"$expected\"; the check said:"
    echo "$out"
    failed=1
  fi
done <<'CASES'
tests/clang-syntax/refused/accepted_by_clang.cpp|0|1 of the 3 units compile a file that changed
tests/clang-syntax/refused/refused_by_clang.cpp|1|clang refuses tests/clang-syntax/refused/refused_by_clang.cpp
tests/clang-syntax/kinds/first/folder_header.h|0|1 of the 3 units compile a file that changed
README.md,docs/build.md|0|clang reads none of the 3 units
README.md,tests/clang-syntax/kinds/first/folder_header.h,tests/clang-syntax/refused/accepted_by_clang.cpp|0|2 of the 3 units compile a file that changed
cmake/SorvaneTargets.cmake|1|clang refused 1 of 3 units
views/status/CMakeLists.txt|1|clang refused 1 of 3 units
all|1|clang refused 1 of 3 units
CASES
[ "$failed" = 0 ] && echo "every list of changed files read the units that compile one of them"
exit "$failed"
