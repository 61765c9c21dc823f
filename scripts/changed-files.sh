#!/usr/bin/env bash
# The files a change touches: what the working tree of the repository (default: this one) holds
# against its base, committed or not, new files too, one path from the top folder per line.
# The base is where the branch left main (origin/main, else main); on main itself, the commit
# before. Prints nothing when nothing changed; ends 1, printing nothing, when there is no base
# to compare with (no git, no main, a single commit): the caller then takes everything as
# changed.
#   scripts/changed-files.sh [REPOSITORY]
set -euo pipefail
top=${1:-$(cd "$(dirname "$0")/.." && pwd)}
git -C "$top" rev-parse --git-dir >/dev/null 2>&1 || exit 1
top=$(git -C "$top" rev-parse --show-toplevel)
base=
for ref in origin/main main; do
  base=$(git -C "$top" merge-base HEAD "$ref" 2>/dev/null) && break
done
[ -n "$base" ] || exit 1
if [ "$base" = "$(git -C "$top" rev-parse HEAD)" ]; then
  base=$(git -C "$top" rev-parse -q --verify HEAD^ 2>/dev/null) || exit 1
fi
{
  git -C "$top" diff --name-only "$base"
  git -C "$top" ls-files --others --exclude-standard
} | sort -u
