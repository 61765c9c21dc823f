#!/usr/bin/env bash
# Fails when ARCHITECTURE.md names a file or folder that is not in the source tree, so that its
# map ("Where is X") and its pictures keep pointing at real places when code moves.
#
# A path is a `quoted` word with a slash, e.g. `core/util/record_layout.h`, `core/results/`,
# `app/shell/ui_services.{h,cpp}` (each alternative must exist), `app/shell/*_commands.cpp` (at
# least one file must match), `views/<kind>/` (the part before the placeholder must exist). A bare
# file name quoted on the same line after a folder (`core/fft/` (`mertz.cpp`, ...)) must exist in
# that folder. In a picture (a fenced block) every word that starts with a top folder of the tree
# (`app/document/frame_writer.cpp`) is a path. Words that are not paths in the tree are left alone: ones that start with `$`, `/`,
# `~` or `build/` or a capital letter (`Start/Stop`), or hold a space, `::`, `(`, `=` or `"`. A
# folder's own name (`ui/`) must be a folder somewhere in the tree.
#
#   scripts/check-architecture-paths.sh [source root]   prints each missing path and exits 1
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"
doc=ARCHITECTURE.md
[ -f "$doc" ] || { echo "check-architecture-paths: no $doc under $root" >&2; exit 2; }

status=0
checked=0
missing() {  # line, path as written, what is missing
  echo "$doc:$1: \`$2\` names $3, which does not exist"
  status=1
}

# One path as written, without placeholders' tails: true when it (each of its brace
# alternatives, or one match of its glob) exists.
exists() {
  local path=$1 head alts alt tail
  if [[ $path == *"{"*","*"}"* ]]; then
    head=${path%%\{*}
    tail=${path#*\}}
    alts=${path#*\{}
    alts=${alts%%\}*}
    IFS=, read -r -a parts <<<"$alts"
    for alt in "${parts[@]}"; do exists "$head$alt$tail" || return 1; done
    return 0
  fi
  if [[ $path == *"<"* ]]; then
    path=${path%%<*}
  fi
  if [[ $path == *"*"* ]]; then
    compgen -G "$path" >/dev/null
    return
  fi
  [ -e "$path" ]
}

lineno=0
fenced=0
while IFS= read -r line || [ -n "$line" ]; do
  lineno=$((lineno + 1))
  if [[ $line == '```'* ]]; then fenced=$((1 - fenced)); continue; fi
  if [ "$fenced" -eq 1 ]; then
    # A picture: its words that start with a top folder of the tree are paths
    # (`app/document/frame_writer.cpp`, `views/`, `analysis/*/ui`).
    read -r -a words <<<"${line//[,;()]/ }"
    for word in "${words[@]}"; do
      if ! [[ $word =~ ^[a-z][a-z0-9_-]*/ ]] || [ ! -d "${word%%/*}" ]; then continue; fi
      word=${word%.}
      checked=$((checked + 1))
      exists "$word" || missing "$lineno" "$word" "a path"
    done
    continue
  fi
  [[ $line == *'`'* ]] || continue
  folder=""
  # The quoted words of the line, in order (the text between each pair of backquotes).
  rest=$line
  while [[ $rest == *'`'*'`'* ]]; do
    rest=${rest#*\`}
    word=${rest%%\`*}
    rest=${rest#*\`}
    case $word in
      '$'* | /* | '~'* | build/* | [A-Z]* | *' '* | *'::'* | *'('* | *'='* | *'"'* | '') continue ;;
    esac
    if [[ $word =~ ^[a-z0-9_-]+/$ ]] && [ ! -d "$word" ]; then
      checked=$((checked + 1))
      [ -n "$(find . -path ./build -prune -o -type d -name "${word%/}" -print -quit)" ] ||
        missing "$lineno" "$word" "a folder"
      folder=""
    elif [[ $word == */* ]]; then
      checked=$((checked + 1))
      exists "$word" || missing "$lineno" "$word" "a path"
      if [[ $word == */ ]]; then folder=$word; else folder=""; fi
    elif [ -n "$folder" ] && [[ $word =~ ^[A-Za-z0-9_.-]+\.(h|cpp|sh|cmake|md)$ ]]; then
      checked=$((checked + 1))
      [ -e "$folder$word" ] || missing "$lineno" "$word" "$folder$word"
    fi
  done
done <"$doc"

if [ "$checked" -eq 0 ]; then
  echo "check-architecture-paths: $doc names no path" >&2
  exit 2
fi
exit $status
