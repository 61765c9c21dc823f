#!/usr/bin/env bash
# Fails when the product's sources read an environment variable that is not listed here with
# where it is documented. A variable the installed program reads is a setting its operator can
# meet: it is either the station's own (documented in the man pages, said at the start when it
# changes what the station does) or one the system or the service manager sets. A fault a test
# needs is never a variable of the product: it is injected from outside the process (a preloaded
# shim, a seccomp filter) or built into the tests' variant of the program (tests/fault-station).
# Counted as reads, in the product folders (.h and .cpp, comments left out):
#   getenv, secure_getenv, qgetenv, qEnvironmentVariable... with a literal name: that name;
#   the same with another argument (a helper that reads the name it is given): the file must be
#     listed as a helper, and every literal of its that looks like a variable's name (capitals,
#     digits and '_') counts as read by it;
#   a literal "SORVANE_..." anywhere (a name handed to a helper of another file, or one the
#     program writes for its service).
# Each read must be listed as "NAME file | where": where is a file of the source tree that names
# the variable (a man page) or "system: ..." for a variable of the system's or the service
# manager's, never for a SORVANE_ one.
#
#   scripts/check-environment.sh [source root]     prints each read not listed and exits 1
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

product=(platform core processing macro analysis reports devices algorithm-set view-document plotting views setup
         app positioner-server data)

# "NAME file | where", one a variable read in a file; "helper file | why" for a file that reads
# names it is given.
listed=(
  "SORVANE_UNATTENDED app/main/station_main.cpp | packaging/sorvane.1"
  "SORVANE_UNATTENDED app/shell/qt_user_interaction.cpp | packaging/sorvane.1"
  "SORVANE_UNATTENDED app/shell/view_commands.cpp | packaging/sorvane.1"
  "SORVANE_MACHINE_CONFIG platform/settings_store.cpp | packaging/sorvane.1"
  "SORVANE_CLOSE_DEADLINE_MS app/main/termination_signals.cpp | packaging/sorvane.1 (said at the start when set)"
  # Written, not read: the keys of the service's settings file that Automatic Start writes.
  "SORVANE_MACRO app/shell/automatic_start_service.cpp | packaging/sorvane.1"
  "SORVANE_START_IN app/shell/automatic_start_service.cpp | packaging/sorvane.1"
  "helper platform/console_request.cpp | Environment(name): the display variables the start checks"
  "QT_QPA_PLATFORM platform/console_request.cpp | packaging/sorvane.1"
  "DISPLAY platform/console_request.cpp | packaging/sorvane.1"
  "WAYLAND_DISPLAY platform/console_request.cpp | packaging/sorvane.1"
  "helper platform/xdg_folders.cpp | FromEnvironment(variable): the XDG base folders"
  "HOME platform/xdg_folders.cpp | packaging/sorvane.1"
  "STATE_DIRECTORY platform/xdg_folders.cpp | packaging/sorvane.1"
  "XDG_DATA_HOME platform/xdg_folders.cpp | packaging/sorvane.1"
  "XDG_CONFIG_HOME platform/xdg_folders.cpp | packaging/sorvane.1"
  "XDG_STATE_HOME platform/xdg_folders.cpp | packaging/sorvane.1"
  "XDG_DATA_HOME positioner-server/app/tovadrex_app.cpp | packaging/tovadrex.1"
  "XDG_DATA_DIRS app/shell/shell_registration.cpp | system: the desktop's data folders, where the file types are registered"
  "JOURNAL_STREAM platform/journal_stream.cpp | packaging/sorvane.1"
  "NOTIFY_SOCKET app/main/unattended_run.cpp | packaging/sorvane.1"
  "NOTIFY_SOCKET app/main/termination_signals.cpp | packaging/sorvane.1"
  "WATCHDOG_USEC app/main/unattended_run.cpp | packaging/sorvane.1"
  "WATCHDOG_PID app/main/unattended_run.cpp | packaging/sorvane.1"
  "TZ core/spectra/date_fields.cpp | packaging/sorvane.1"
  "TZ core/time/computer_time_zone.cpp | packaging/sorvane.1"
  "PATH setup/sound-configuration/bell_command.cpp | system: where the sound player is looked for"
  "USER app/shell/automatic_start_service.cpp | system: the user the station's service runs as"
  "SUDO_USER app/shell/automatic_start_service.cpp | system: the user who asked for the service through sudo"
)

present=()
for dir in "${product[@]}"; do [ -d "$dir" ] && present+=("$dir"); done
[ ${#present[@]} -gt 0 ] || { echo "check-environment: no source folders under $root" >&2; exit 2; }

# The sources without their comments, "file:line:text".
sources=$(grep -rnH --include='*.h' --include='*.cpp' '' "${present[@]}" | awk '
  {
    split($0, p, ":"); file = p[1]
    if (file != last) { inBlock = 0; last = file }
    line = $0; sub(/^[^:]*:[0-9]+:/, "", line)
    out = ""
    while (line != "") {
      if (inBlock) {
        at = index(line, "*/"); if (!at) { line = ""; break }
        line = substr(line, at + 2); inBlock = 0; continue
      }
      b = index(line, "/*"); c = index(line, "//")
      if (c && (!b || c < b)) { out = out substr(line, 1, c - 1); line = ""; break }
      if (b) { out = out substr(line, 1, b - 1); line = substr(line, b + 2); inBlock = 1; continue }
      out = out line; line = ""
    }
    print p[1] ":" p[2] ":" out
  }')

# "kind NAME file:line", one a read found (kind: read, helper, literal).
found=$(awk '
  {
    split($0, p, ":"); text = $0; sub(/^[^:]*:[0-9]+:/, "", text); where = p[1] ":" p[2]
    rest = text
    while (match(rest, /(getenv|secure_getenv|qgetenv|qEnvironmentVariable(IsSet|IsEmpty|IntValue)?)[[:space:]]*\(/)) {
      argument = substr(rest, RSTART + RLENGTH)
      rest = argument
      if (match(argument, /^[[:space:]]*"[A-Za-z0-9_]*"/)) {
        name = substr(argument, RSTART, RLENGTH); gsub(/[[:space:]"]/, "", name)
        print "read " name " " where
      } else {
        print "helper - " where
        helpers[p[1]] = 1
      }
    }
    rest = text
    while (match(rest, /"SORVANE_[A-Z0-9_]+"/)) {
      print "literal " substr(rest, RSTART + 1, RLENGTH - 2) " " where
      rest = substr(rest, RSTART + RLENGTH)
    }
    lines[NR] = $0
  }
  END {
    # In a helper'"'"'s file, its literals that look like variables are the names it reads.
    for (i = 1; i <= NR; ++i) {
      split(lines[i], p, ":"); if (!(p[1] in helpers)) continue
      rest = lines[i]; sub(/^[^:]*:[0-9]+:/, "", rest)
      while (match(rest, /"[A-Z][A-Z0-9_]+"/)) {
        name = substr(rest, RSTART + 1, RLENGTH - 2)
        if (length(name) > 1) print "read " name " " p[1] ":" p[2]
        rest = substr(rest, RSTART + RLENGTH)
      }
    }
  }' <<<"$sources" | LC_ALL=C sort -u)

status=0
# Lines listed but read no more are named in the source tree itself (not in the check's own test trees).
whole=0
[ -f scripts/check-environment.sh ] && whole=1
report=$(awk -v listed="$(printf '%s\n' "${listed[@]}")" -v whole="$whole" '
BEGIN {
  n = split(listed, entries, "\n")
  for (i = 1; i <= n; ++i) {
    if (entries[i] == "") continue
    split(entries[i], w, " "); key = w[1] " " w[2]
    where = entries[i]; sub(/^[^|]*\|[[:space:]]*/, "", where)
    allowed[key] = where
  }
}
NF == 0 { next }
{
  split($3, at, ":"); key = ($1 == "helper" ? "helper" : $2) " " at[1]
  seen[key] = 1
  if (!(key in allowed)) {
    if (key in told) next
    told[key] = 1
    if ($1 == "helper") print $3 ": reads a variable it is given: list " at[1] " as a helper in scripts/check-environment.sh"
    else print $3 ": reads " $2 ", not listed: document it (sorvane(1) ENVIRONMENT) and list it in scripts/check-environment.sh with where, or inject a test fault from outside the product"
  }
}
END {
  for (key in allowed) {
    if (!(key in seen)) continue
    split(key, k, " "); name = k[1]; where = allowed[key]
    if (name == "helper") continue
    if (where ~ /^system:/) {
      if (name ~ /^SORVANE_/) print k[2] ": " name " is the station'"'"'s own: document it where its operator reads it, not as the system'"'"'s"
      continue
    }
    split(where, d, " "); doc = d[1]
    found = 0
    while ((getline line < doc) > 0) if (index(line, name)) { found = 1 }
    close(doc)
    if (!found) print k[2] ": " name " is listed as documented in " d[1] ", which does not name it"
  }
  if (whole) for (key in allowed) if (!(key in seen)) print "note: " key " is listed in scripts/check-environment.sh but no longer read; take its line out" > "/dev/stderr"
}' <<<"$found")

if [ -n "$report" ]; then
  echo "$report"
  echo "check-environment: $(wc -l <<<"$report") environment read(s) not listed or not documented" >&2
  status=1
fi
exit "$status"
