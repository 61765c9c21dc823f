#!/usr/bin/env bash
# Every help topic that a dialog or command of the program can open has its page in
# help/index.html (an element with id="topic-N"). Prints the topics without one and exits 1.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
help="$root/help/index.html"
[ -f "$help" ] || { echo "no help file: $help" >&2; exit 1; }

# The topics the sources name: kHelpTopic/kHelpContext constants and literal numbers given to
# ShowHelpTopic or OpenHelpTopic (0 is the contents, the page's top).
mapfile -t topics < <(
  cd "$root" &&
  grep -rhoE --include='*.cpp' --include='*.h' \
       -e 'kHelp(Topic|Context)[A-Za-z]* = [0-9]+' -e '(Show|Open)HelpTopic\(([A-Za-z&_]+, )?[0-9]+\)' \
       app analysis devices plotting processing reports setup views |
  grep -oE '[0-9]+' | sort -un)
[ ${#topics[@]} -gt 0 ] || { echo "no help topics found under $root" >&2; exit 1; }

missing=()
for topic in "${topics[@]}"; do
  [ "$topic" = 0 ] && continue
  grep -q "id=\"topic-$topic\"" "$help" || missing+=("$topic")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "help topics without a page in help/index.html: ${missing[*]}" >&2
  exit 1
fi
echo "${#topics[@]} help topics, each with its page"
