#!/usr/bin/env bash
# scripts/changed-files.sh over a small repository: a branch's files against where it left main
# (committed, staged and new ones), main's last commit on main itself, and exit 1 where there is
# no base (a single commit, no git).
#   changed_files_test.sh SOURCE_DIR
set -euo pipefail
script=$1/scripts/changed-files.sh
repo=$(mktemp -d); trap 'rm -rf "$repo" "$repo.plain"' EXIT
git() { command git -C "$repo" -c user.name=t -c user.email=t@t -c init.defaultBranch=main "$@"; }
failed=0
expect() # what, wanted output, wanted exit
{
  local out code=0
  out=$("$script" "$repo" 2>&1) || code=$?
  if [ "$out" != "$2" ] || [ "$code" != "$3" ]; then
    printf '%s: exit %s and\n%s\nwanted exit %s and\n%s\n' "$1" "$code" "$out" "$3" "$2"
    failed=1
  fi
}
git init -q
echo a > "$repo/a.txt"; git add a.txt; git commit -qm first
expect "a single commit" "" 1
mkdir "$repo/docs"; echo b > "$repo/docs/b.md"; git add docs; git commit -qm second
expect "main, its last commit" "docs/b.md" 0
git checkout -q -b branch
echo c > "$repo/c.txt"; git add c.txt; git commit -qm third
echo changed >> "$repo/a.txt"
echo new > "$repo/new.txt"
expect "a branch: committed, changed and new files" "a.txt
c.txt
new.txt" 0
git checkout -q main
git branch -q -D branch
mkdir "$repo.plain"
out=$("$script" "$repo.plain" 2>&1) && code=0 || code=$?
[ "$code" = 1 ] && [ -z "$out" ] || { echo "no git: exit $code, \"$out\""; failed=1; }
[ "$failed" = 0 ] && echo "changed-files.sh names a change's files, or ends 1 without a base"
exit "$failed"
