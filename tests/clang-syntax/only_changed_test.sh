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
source "$(dirname "$0")/../scripts/changed_list_cases.sh"
# changed files ("," between them) | exit | what the check must print
changed_list_cases "$list" env BUILD_DIR="$build" bash "$check" --only-changed "$list" tests/clang-syntax <<'CASES'
tests/clang-syntax/refused/accepted_by_clang.cpp|0|1 of the 3 units compile a file that changed
tests/clang-syntax/refused/refused_by_clang.cpp|1|clang refuses tests/clang-syntax/refused/refused_by_clang.cpp
tests/clang-syntax/kinds/first/folder_header.h|0|1 of the 3 units compile a file that changed
README.md,docs/build.md|0|clang reads none of the 3 units
README.md,tests/clang-syntax/kinds/first/folder_header.h,tests/clang-syntax/refused/accepted_by_clang.cpp|0|2 of the 3 units compile a file that changed
cmake/SorvaneTargets.cmake|1|clang refused 1 of 3 units
views/status/CMakeLists.txt|1|clang refused 1 of 3 units
tests/clang-syntax/CMakeLists.txt|1|clang refused 1 of 3 units
tests/app/shell/CMakeLists.txt,bench/fft/CMakeLists.txt|0|clang reads none of the 3 units
all|1|clang refused 1 of 3 units
CASES
echo "every list of changed files read the units that compile one of them"
