#!/usr/bin/env bash
# Fails when a source file includes a folder that its layer may not see (ARCHITECTURE.md, "Layers").
# Every folder has a rank; an include "a/b.h" must go to the file's own folder or to one of a
# lower rank. Folders of the same rank do not include each other, so the folders cannot form an
# include cycle. tests/, bench/, fuzz/, simulators/ and tools/ are outside the rule; the folders
# under the rule may not include them.
#
# Fails too when computations and readers talk to the user themselves: below app/, in core/,
# processing/, macro/, analysis/, reports/, devices/ and algorithm-set/ outside their ui/ folders,
# and in a folder of the windows' layers outside its ui/ subfolder, no code shows a box, a
# status line or a report, nor pumps the user interface's events. Such code leaves its messages
# in a CUserReport (platform/user_report.h) that its caller in app/ or a ui/ folder shows, and long
# loops take a progress object. The status log is not the user: WriteStatusLog stays allowed.
#
# Fails too when code above a layer catches the exception that layer throws (see the end).
#
# Fails too when such code reads or writes the settings stores itself (the per-user profile or
# the machine-wide store): what a computation needs of them is read above it and handed in (its
# options object). A class that keeps its own settings section by design (a counter, a device's
# configuration, parameters whose Load and Save are the class's purpose) says so in a comment
# naming its "own settings section" and is listed below with its reason.
#
#   scripts/check-layers.sh [source root]       prints each forbidden include or call and exits 1
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

# The folders under the rule (top folders; app/ is ranked by its subfolders).
checked=(platform core processing macro analysis reports devices algorithm-set view-document plotting views setup
         app positioner-server)

# Includes that break the rule for now, one "file -> included file" a line, each with its reason
# (none today).
exceptions=(
)

status=0
present=()
for dir in "${checked[@]}"; do [ -d "$dir" ] && present+=("$dir"); done
[ ${#present[@]} -gt 0 ] || { echo "check-layers: no source folders under $root" >&2; exit 2; }
listing=$(grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]*/' \
            "${present[@]}" || true)
violations=$(awk -v exceptions="$(printf '%s\n' "${exceptions[@]}")" '
function unit(path,   n, parts, i) {
  n = split(path, parts, "/")
  if (parts[1] == "app") return (n > 2 ? "app/" parts[2] : "app")
  if (parts[1] == "processing" || parts[1] == "analysis" || parts[1] == "reports" || parts[1] == "devices")
    for (i = 2; i < n; ++i) if (parts[i] == "ui") return parts[1] "/ui"
  return parts[1]
}
BEGIN {
  # rank: a folder may include folders of a lower rank only.
  r["platform"] = 0
  r["core"] = 1
  r["processing"] = 2; r["macro"] = 2
  r["analysis"] = 3
  r["reports"] = 4; r["devices"] = 4; r["algorithm-set"] = 4
  r["view-document"] = 5
  r["plotting"] = 6
  r["processing/ui"] = 7; r["analysis/ui"] = 7; r["reports/ui"] = 7; r["devices/ui"] = 7
  r["views"] = 8; r["setup"] = 8
  r["app/document"] = 9; r["app/time-zone"] = 9
  r["app/macro"] = 10; r["app/remote"] = 10; r["app/windows"] = 10; r["app/station"] = 10
  r["app/chemical-setup"] = 11
  r["app/shell"] = 12
  r["app/bus"] = 13
  r["app/main"] = 14
  split("processing macro analysis reports devices algorithm-set", names, " ")
  for (i in names) computation[names[i]] = 1
  n = split(exceptions, lines, "\n")
  for (i = 1; i <= n; ++i) if (lines[i] != "") allowed[lines[i]] = 1
}
{
  # grep -n output: file:line:#include "target"
  file = $0; sub(/:.*/, "", file)
  rest = substr($0, length(file) + 2); lineno = rest; sub(/:.*/, "", lineno)
  target = $0; sub(/^[^"]*"/, "", target); sub(/".*/, "", target)
  from = unit(file); to = unit(target)
  if (from == to) next
  if (from == "positioner-server") {
    # Tovadrex links nothing of Sorvane: only platform/.
    if (to != "platform") { print file ":" lineno ": " from " may include only platform/, not " target }
    next
  }
  if (!(from in r)) { print file ":" lineno ": " from " has no rank in scripts/check-layers.sh"; next }
  if ((file " -> " target) in allowed) next
  if (!(to in r)) { print file ":" lineno ": " from " may not include " target " (" to " is outside the layers)"; next }
  # The toolkit of the windows and what they read of a document stand beside the computation:
  # they read documents through view-document/ and are handed what they show.
  if ((from == "plotting" || from == "view-document") && (to in computation)) {
    print file ":" lineno ": " from " may not include " target " (the toolkit of the windows reads no computation)"
    next
  }
  if (r[to] >= r[from]) print file ":" lineno ": " from " may not include " target " (" to " is not below it)"
}' <<<"$listing")

if [ -n "$violations" ]; then
  echo "$violations"
  echo "check-layers: $(wc -l <<<"$violations") include(s) against the layer order in ARCHITECTURE.md" >&2
  status=1
fi

# The lines (file:number:text) of the quiet folders, outside their ui/ folders, whose code (the
# text before any "//") matches the extended regular expression.
quiet_lines_matching()
{
  local pattern=$1 dir present=()
  for dir in "${quiet[@]}"; do [ -d "$dir" ] && present+=("$dir"); done
  [ ${#present[@]} -gt 0 ] || return 0
  grep -rnE --include='*.h' --include='*.cpp' "$pattern" "${present[@]}" |
    awk -F: '{ text = $0; sub(/^[^:]*:[^:]*:/, "", text); sub(/\/\/.*/, "", text);
               if (text ~ /'"${pattern//\//\\/}"'/) print }' | grep -vE '(^|/)ui/' || true
}
# Of the lines, those of a file no entry names, one a line (an entry: the file, then ": " or
# " | " and its reason).
unlisted_lines() # LINES ENTRY...
{
  local lines=$1 line file entry listed
  shift
  while IFS= read -r line; do
    [ -n "$line" ] || continue
    file=${line%%:*}
    listed=0
    for entry in "$@"; do [ "${entry%%[: ]*}" = "$file" ] && listed=1; done
    [ "$listed" = 1 ] || printf '%s\n' "$line"
  done <<<"$lines"
}

# --- computations that talk to the user ---------------------------------------------------------
quiet=(core processing macro analysis reports devices algorithm-set)
# A folder of the windows' layers that keeps its dialogs in a ui/ subfolder computes outside it
# (the sound configuration): that part is quiet too.
while IFS= read -r uiFolder; do quiet+=("${uiFolder%/ui}"); done < <(find setup views plotting view-document -type d -name ui 2>/dev/null | sort)
# UserInteraction() itself counts: through it come the boxes, the status bar, the sounds and the
# event pump.
talking='(^|[^A-Za-z0-9_])(ShowMessage|ShowMessageBox|ShowErrorWithLocation|ShowErrorTextWithLocation|ShowStatusMessage|ShowFileIoError|ShowFileIoErrorText|ShowUserReport|ShowAndClearUserReport|ShowUserReportAndPass|PumpMessages|UserInteraction)[[:space:]]*\('
# Files that talk by design, each with its reason; a file listed here that has gone quiet must
# leave the list.
still_talking=(
  "setup/sound-configuration/sound_configuration.cpp: sounds the configured alarms through the user interaction; sounding them is what the class is for"
)
calls=$(quiet_lines_matching "$talking")
talkers=$(unlisted_lines "$calls" "${still_talking[@]}")
stale=""
for entry in "${still_talking[@]}"; do
  file=${entry%%:*}
  if [ -f "$file" ] && ! grep -q "^$file:" <<<"$calls"; then stale+="$file"$'\n'; fi
done
if [ -n "$talkers" ]; then
  printf '%s\n' "$talkers" | sed 's/$/   <- shows the user from below app\/ and the ui\/ folders: leave it in a CUserReport/'
  echo "check-layers: $(printf '%s\n' "$talkers" | wc -l) call(s) that talk to the user from a computation" >&2
  status=1
fi
if [ -n "$stale" ]; then
  printf '%s' "$stale" | sed 's/$/ no longer talks to the user: take it off still_talking in scripts\/check-layers.sh/'
  status=1
fi
# --- computations that reach the settings stores ------------------------------------------------
profile_calls='(^|[^A-Za-z0-9_])((Get|Write)(Machine|Migrated)?Profile(Int|String)|DeleteMachineProfileValue|MachineValueExists|UserValueExists|UserProfile|MachineStore)[[:space:]]*\('
# Files that keep their own settings section, "file | reason"; each says so in a comment naming
# its "own settings section". One listed that no longer reaches a store must leave the list.
own_section=(
  "core/interferogram/discarded_scan.cpp | the discarded-scan counter, advanced where each file is made"
  "core/interferogram/raw_scan_acceptance_parameters.cpp | the acceptance parameters' Load and Save"
  "core/results/automatic_file_names.cpp | the default file number, a counter advanced where a name is made"
  "core/util/status_message_log.cpp | the log file number, a counter advanced where a log file is opened"
  "core/util/data_sources.cpp | the configured data sources folder, found where it is asked for"
  "core/util/file_locations.cpp | the file locations' Load and Save"
  "core/util/application_constants.cpp | the laser wave number; overloads taking the store exist beside"
  "devices/site/positioner.cpp | the device's configuration, read when made and written when its page is accepted"
  "devices/site/weather_station.cpp | the device's configuration (as the positioner's)"
  "devices/site/liquid_nitrogen_controller.cpp | the device's configuration (as the positioner's)"
  "devices/site/ln2_fill_cycle_parameters.cpp | the fill-cycle settings' Load and Save"
  "devices/diagnostics/peak_amplitude_search.cpp | the search's set-up values' Load and Save (per user)"
  "core/time/selected_time_zone.cpp | the user's standing choice of zone, read when made, written when changed"
  "processing/background-filter/adaptive_background_filtering_setup.cpp | the limits the set-up dialog starts from and remembers on OK"
  "setup/sound-configuration/sound_configuration.cpp | the user's sound switches, read when made, written when the dialog changes them"
)
reads=$(quiet_lines_matching "$profile_calls")
unlisted=$(unlisted_lines "$reads" "${own_section[@]}")
stale=""
unsaid=""
for entry in "${own_section[@]}"; do
  file=${entry%% |*}
  [ -f "$file" ] || continue
  if ! grep -q "^$file:" <<<"$reads"; then stale+="$file"$'\n'
  elif ! grep -q 'own settings section' "$file"; then unsaid+="$file"$'\n'; fi
done
if [ -n "$unlisted" ]; then
  printf '%s\n' "$unlisted" | sed 's/$/   <- reaches the settings store from below app\/ and the ui\/ folders: read it above and hand it in/'
  echo "check-layers: $(printf '%s\n' "$unlisted" | wc -l) settings read(s) or write(s) in a computation" >&2
  status=1
fi
if [ -n "$stale" ]; then
  printf '%s' "$stale" | sed 's/$/ no longer reaches a settings store: take it off own_section in scripts\/check-layers.sh/'
  status=1
fi
if [ -n "$unsaid" ]; then
  printf '%s' "$unsaid" | sed 's/$/ is listed in own_section but does not say it keeps its "own settings section"/'
  status=1
fi
# --- a layer's exceptions caught above it -------------------------------------------------------
# An exception a layer throws is caught in that layer and turned into its status: a device
# server's failure (CDispatchException, thrown by a driver's blocking calls) is caught in devices/
# and handed up as the failure of an answer (devices/dispatch/device_answer.h), which the code
# above reads. Each entry: the exception, then the folder that catches it.
layer_exceptions=(
  "CDispatchException devices"
)
for entry in "${layer_exceptions[@]}"; do
  exception=${entry%% *}
  layer=${entry#* }
  caught=$(grep -rnE --include='*.h' --include='*.cpp' "catch[[:space:]]*\\([^)]*\\b${exception}\\b" "${present[@]}" |
             grep -vE "^${layer}/" || true)
  if [ -n "$caught" ]; then
    printf '%s\n' "$caught" | sed "s|\$|   <- catches ${exception} above ${layer}/: read the answer ${layer}/ hands up|"
    echo "check-layers: $(printf '%s\n' "$caught" | wc -l) catch(es) of ${exception} outside ${layer}/" >&2
    status=1
  fi
done
exit "$status"
