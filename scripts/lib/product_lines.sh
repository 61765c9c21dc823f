# The product's source lines, as the checks of its code read them (sourced by scripts/check-*.sh).
#   product_folders CHECK FOLDER...   the folders of the list that exist under the current folder,
#                                     in the array `present`; none: says so as CHECK and exits 2
#   product_lines PATTERN             file:line:text of their .h and .cpp lines that match the
#                                     extended PATTERN outside // comments, sorted
product_folders()
{
  local check=$1 dir
  shift
  present=()
  for dir in "$@"; do [ -d "$dir" ] && present+=("$dir"); done
  [ ${#present[@]} -gt 0 ] || { echo "$check: no source folders under $PWD" >&2; exit 2; }
}

product_lines()
{
  grep -rnE --include='*.h' --include='*.cpp' "$1" "${present[@]}" |
    awk -v pattern="$1" '{ text = $0; sub(/^[^:]*:[^:]*:/, "", text); sub(/\/\/.*/, "", text);
                           if (text ~ pattern) print }' | LC_ALL=C sort || true
}
