#!/usr/bin/env bash
# count-class-members.sh --only-changed over three of the small trees: for each list of changed
# files, the headers read and the check's exit. counted_user.h includes counted_outer.h;
# large_class.h holds a class of 61 members without its reason.
#   only_changed_test.sh COUNT
set -euo pipefail
count=$1
source "$(dirname "$0")/../scripts/changed_list_cases.sh"
list=$(mktemp)
trap 'rm -f "$list"' EXIT
# changed files ("," between them) | exit | what the check must print
changed_list_cases "$list" bash "$count" --only-changed "$list" --all --top 10 tests/class-members/counted \
  tests/class-members/large tests/class-members/explained <<'CASES'
tests/class-members/counted/counted_user.h|0|1 classes in the 1 of 4 headers a change touches
tests/class-members/counted/counted_outer.h|0|4 classes in the 2 of 4 headers a change touches
README.md,app/main/main.cpp|0|clang reads none of the 4 headers
tests/class-members/large/large_class.h|1|CLargeRecord (tests/class-members/large/large_class.h) has 61 members
tests/class-members/explained/explained_class.h,docs/build.md|0|1 classes in the 1 of 4 headers a change touches
cmake/SorvaneTargets.cmake|1|6 classes in 4 headers
views/status/CMakeLists.txt|1|6 classes in 4 headers
tests/class-members/CMakeLists.txt|1|6 classes in 4 headers
tests/app/shell/CMakeLists.txt,bench/fft/CMakeLists.txt|0|clang reads none of the 4 headers
all|1|6 classes in 4 headers
CASES
echo "every list of changed files read the headers it touches"
