#!/usr/bin/env bash
# No shell script of the project pipes into "grep -q". grep -q ends at its first match; a writer
# still writing then dies of SIGPIPE (141), and under pipefail the pipe reads as failed: a line
# that was found is taken for a missing one, or a failure that was found for none. grep reads all
# of its input instead ("... | grep PATTERN > /dev/null"), or the writer's output is read through
# a process substitution. Prints each such line and exits 1.
#   scripts/check-grep-pipes.sh [ROOT]      the *.sh files under ROOT (default: this tree), the
#                                           build folder left out
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"
# One "|" (not "||"), then grep with -q among its options (-q, -Fq, -qxF..., --quiet, --silent),
# on a line that is not a comment. The check's own examples (tests/scripts/grep-pipes) are left out.
pipe='(^|[^|])\|[[:space:]]*grep([[:space:]]+-[^[:space:]]+)*[[:space:]]+(-[A-Za-z]*q[A-Za-z]*|--quiet|--silent)([[:space:]]|$)'
mapfile -t found < <(grep -rnE --include='*.sh' --exclude-dir=build --exclude-dir=grep-pipes -e "$pipe" . | grep -vE '^[^:]+:[0-9]+:[[:space:]]*#' || true)
if [ ${#found[@]} -gt 0 ]; then
  printf '%s\n' "${found[@]#./}"
  echo "check-grep-pipes.sh: ${#found[@]} lines pipe into grep -q, which can end the writer by SIGPIPE (let grep read all: > /dev/null)" >&2
  exit 1
fi
echo "check-grep-pipes.sh: no script pipes into grep -q"
