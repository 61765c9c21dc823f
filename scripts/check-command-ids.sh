#!/usr/bin/env bash
# Fails when a command id is defined more than once: the same name in two definitions, or the
# same number under two names. Macros, menus and stored tool bars name commands by number, so
# two names for one number (or two numbers for one name) let one copy change without the other.
#
# A definition is a line of a header that gives a command id name a number:
#   ID_SOMETHING = 32867,                      (the enums of command ids)
#   static constexpr int kIdSomething = 32867; (a class's own id)
# Headers of the Sorvane folders are read; the positioner server is a program of its own, with
# its own numbers. A command sent or carried out by its number (`SendCommand(doc, 32773)`) in
# a header or source fails as well, and so does a table that pairs a name with a command number.
#
#   scripts/check-command-ids.sh [source root]   prints each repeat and exits 1
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

folders=(platform core processing macro analysis reports devices algorithm-set view-document plotting views setup app)
present=()
for dir in "${folders[@]}"; do [ -d "$dir" ] && present+=("$dir"); done
[ ${#present[@]} -gt 0 ] || { echo "check-command-ids: no source folders under $root" >&2; exit 2; }

definitions=$(grep -rnE --include='*.h' \
                '^[[:space:]]*(static[[:space:]]+)?(constexpr[[:space:]]+)?(int|unsigned)?[[:space:]]*(ID_[A-Z0-9_]+|kId[A-Za-z0-9_]+)[[:space:]]*=[[:space:]]*[0-9]+[[:space:]]*[,;]' \
                "${present[@]}" | LC_ALL=C sort || true)
repeats=$(awk '
{
  # grep -n output: file:line:text
  file = $0; sub(/:.*/, "", file)
  rest = substr($0, length(file) + 2); lineno = rest; sub(/:.*/, "", lineno)
  text = substr(rest, length(lineno) + 2)
  match(text, /(ID_[A-Z0-9_]+|kId[A-Za-z0-9_]+)[[:space:]]*=[[:space:]]*[0-9]+/)
  definition = substr(text, RSTART, RLENGTH)
  name = definition; sub(/[[:space:]]*=.*/, "", name)
  value = definition; sub(/.*=[[:space:]]*/, "", value); value += 0
  where = file ":" lineno
  if (name in nameAt) print where ": " name " is already defined at " nameAt[name]
  else nameAt[name] = where
  if ((value in valueName) && valueName[value] != name)
    print where ": " name " = " value " is already defined as " valueName[value] " at " valueAt[value]
  else if (!(value in valueName)) { valueName[value] = name; valueAt[value] = where }
}' <<<"$definitions")

# A command sent, posted, scheduled or carried out by its number instead of its name: the
# number would not follow a change of the definition, and a reader cannot tell what it is.
numbers=$(grep -rnE --include='*.h' --include='*.cpp' \
            '(SendCommand|PostCommand|ScheduleCommand|ExecuteCommand|OnCommand|HandleCommand)\([^;]*[^A-Za-z0-9_.][0-9]{4,}u?[,)]' \
            "${present[@]}" | LC_ALL=C sort || true)
# A table that pairs a window's or command's name with a command number ({"NEA Noise", 32866}).
tables=$(grep -rnE --include='*.h' --include='*.cpp' \
           '\{[[:space:]]*"[^"]*",[[:space:]]*3[2-9][0-9]{3}u?[[:space:]]*\}' \
           "${present[@]}" | LC_ALL=C sort || true)
numbers=$(printf '%s\n%s\n' "$numbers" "$tables" | sed '/^$/d')

status=0
if [ -n "$repeats" ]; then
  echo "$repeats"
  echo "check-command-ids: $(wc -l <<<"$repeats") command id(s) defined twice" >&2
  status=1
fi
if [ -n "$numbers" ]; then
  sed 's/$/   (a command given by its number; use its ID_ name)/' <<<"$numbers"
  echo "check-command-ids: $(wc -l <<<"$numbers") command(s) given by number" >&2
  status=1
fi
exit "$status"
