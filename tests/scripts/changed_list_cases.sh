# shellcheck shell=bash
# The table the --only-changed tests are made of, sourced by them (tests/clang-syntax and
# tests/class-members): each line of standard input is "files|exit|text", the changed files with
# "," between them. For each, the files are written one a line to LIST and the command is run; a
# case whose exit differs, or whose output lacks the text, is printed with what the command said.
#   changed_list_cases LIST COMMAND...    returns 1 when a case differs
changed_list_cases() {
  local list=$1 files status expected out code failed=0
  shift
  while IFS='|' read -r files status expected; do
    tr ',' '\n' <<< "$files" > "$list"
    code=0
    out=$("$@" 2>&1) || code=$?
    if [ "$code" != "$status" ] || ! grep -F -- "$expected" <<< "$out" > /dev/null; then
      echo "changed: $files: exit $code, wanted $status and \"$expected\"; the command said:"
      echo "$out"
      failed=1
    fi
  done
  return "$failed"
}
