#!/usr/bin/env bash
# Fails when product code outside app/main gains a process-wide hook. What the program chooses
# once (dialogs, clocks, the memory pool, displays, stores, ...) is made in app/main and handed
# down through constructors or one services object (ARCHITECTURE.md, "Where implementations are
# chosen"); a new hook would let a lower layer reach a choice nobody passed it. Counted as hooks:
#   install  a free function Install...( declared in a header
#   setter   a free function or static member Set...( declared in a header that takes no
#            object to change (no non-const reference), so it sets something process-wide
#   global   a name g_... in a .h or .cpp
# app/main may hold them (it is where the choices are made); tests/, bench/, fuzz/, simulators/
# and tools/ are not product code. The hooks there are today are listed below, each with why it
# stays or "moves in the next step"; one listed that is gone is named so that its line goes too.
#
#   scripts/check-hooks.sh [source root]     prints each hook not listed and exits 1
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

product=(platform core processing macro analysis reports devices algorithm-set view-document plotting views setup
         app positioner-server data)

# "kind file name | reason", one a hook.
allowed=(
  # Kept on purpose.
  "global platform/stop_request.cpp g_stopRequested | set by the termination signal's handler, where only a lock-free flag is safe"
  "global platform/stop_request.cpp g_longWorkCancelled | the Stop of the long-work box reaches work under way on any thread; one flag, no choice"
  "global platform/status_reporting.cpp g_sink | the status log every layer writes is a log, like standard error, not a service chosen per caller"
  "global platform/status_reporting.cpp g_logStatusMessages | the status log's on/off switch (see g_sink)"
  "setter platform/status_reporting.h SetStatusLogSink | the status log (see g_sink)"
  "setter platform/status_reporting.h SetLogStatusMessages | the status log (see g_sink)"
  "global platform/held_files.cpp g_heldFiles | the files the station holds open (the running macro, the status log, the settings stores, the documents' inputs) are opened in every layer and every output is checked against them in the layer that writes it; one list for the process, as the status log is one, filled and emptied only by the objects that hold the files (CHeldFile)"
  "global core/interferogram/single_beam.cpp g_liveCount | the transform tables the single beams share and free with the last one: a cache, not a choice"
  "global core/interferogram/single_beam.cpp g_forman | shared transform tables (see g_liveCount)"
  "global core/interferogram/single_beam.cpp g_mertz | shared transform tables (see g_liveCount)"
  "global core/spectra/processing_source_parameters.cpp g_lookupPath | a per-thread guard against a lookup re-entering itself, no choice"
  "global core/util/app_paths.cpp g_mutex | facts of the process (its folder, the folder it started in), found once"
  "global core/util/app_paths.cpp g_programFolder | facts of the process (see g_mutex)"
  "global core/util/app_paths.cpp g_startDirectory | facts of the process (see g_mutex)"
  "setter core/util/app_paths.h SetProgramFolder | facts of the process (see g_mutex)"
  "setter core/util/app_paths.h SetStartDirectory | facts of the process (see g_mutex)"
  "global core/util/vector_dispatch.cpp g_allowed | what the processor can do is a fact of the process; the switch lets a test compare the two loops"
  "global devices/dispatch/ftir_events.cpp g_nextHandle | a counter that keeps event handles unique in the process"
  "global setup/chemical-database/recordset.cpp g_nextConnection | a counter that keeps database connection names unique in the process"
  "global plotting/widgets/drag_and_drop_list_box.cpp g_drag | the one drag the desktop allows at a time, shared by the list boxes it moves between"
  "install app/shell/automatic_start_service.h InstallStationService | not a hook: the Automatic Start command that installs the station as a system service"
  # The user's message boxes: no computation or reader shows one any more (check-layers.sh), but
  # the dialogs, commands, the macro interpreter and the positioner server's windows answer the
  # user through about 650 calls in 120 files; like the desktop's own message box they reach the
  # one interaction the program chose (the windows, or the console when none is), and a test
  # takes it over for a scope.
  "install platform/user_interaction.h InstallUserInteraction | the message boxes of dialogs, commands, macros and the positioner server's windows (none in the computation: check-layers.sh) reach the interaction the program chose, as the desktop's message box would; a test takes it over with CScopedUserInteraction"
  "global platform/user_interaction.cpp g_console | with InstallUserInteraction: the console that answers when no window is there"
  "global platform/user_interaction.cpp g_installed | with InstallUserInteraction"
  # Defaults for what is made where nothing is passed, and a registration across the layer order.
  "install core/spectra/scan_header.h InstallFutureScanTimeWarning | the warning of every scan header given none of its own: spectra are made in 48 places of 16 files (15 in app/, the rest in references, filters, tools, views) and copied freely, and the main frame's dialog reaches them only so; the spectrum file tool's workers carry their own (CScanHdr::SetScanTimeWarning) instead of swapping it"
  "global core/spectra/scan_header.cpp g_warning | with InstallFutureScanTimeWarning"
  "global core/spectra/scan_header.cpp g_defaultWarning | with InstallFutureScanTimeWarning"
)

present=()
for dir in "${product[@]}"; do [ -d "$dir" ] && present+=("$dir"); done
[ ${#present[@]} -gt 0 ] || { echo "check-hooks: no source folders under $root" >&2; exit 2; }

# "kind file:line name", one a hook found.
found=$( {
  grep -rnE --include='*.h' '^(void|bool)[[:space:]]+Install[A-Z][A-Za-z0-9]*[[:space:]]*\(' "${present[@]}" \
    | awk '{ match($0, /Install[A-Z][A-Za-z0-9]*/); split($0, p, ":"); print "install " p[1] ":" p[2] " " substr($0, RSTART, RLENGTH) }'
  # A setter changes nothing it is given: no non-const reference among its parameters.
  grep -rnE --include='*.h' '^(void|bool|[[:space:]]+static[[:space:]]+void)[[:space:]]+Set[A-Z][A-Za-z0-9]*[[:space:]]*\(' "${present[@]}" \
    | awk '{
        line = $0; sub(/^[^:]*:[0-9]+:/, "", line)
        match(line, /Set[A-Z][A-Za-z0-9]*/); name = substr(line, RSTART, RLENGTH)
        params = substr(line, RSTART + RLENGTH)
        n = split(params, parts, ",")
        changes = 0
        for (i = 1; i <= n; ++i) if (parts[i] ~ /&/ && parts[i] !~ /const/) changes = 1
        if (!changes) { split($0, p, ":"); print "setter " p[1] ":" p[2] " " name }
      }'
  grep -rnE --include='*.h' --include='*.cpp' '\bg_[A-Za-z][A-Za-z0-9_]*' "${present[@]}" \
    | awk '{
        split($0, p, ":"); line = $0; sub(/^[^:]*:[0-9]+:/, "", line); sub(/\/\/.*/, "", line)
        while (match(line, /(^|[^A-Za-z0-9_])g_[A-Za-z][A-Za-z0-9_]*/)) {
          name = substr(line, RSTART, RLENGTH); sub(/^[^g]*/, "", name)
          print "global " p[1] ":" p[2] " " name
          line = substr(line, RSTART + RLENGTH)
        }
      }'
} | grep -v '^[a-z]* app/main/' || true)

status=0
report=$(awk -v listed="$(printf '%s\n' "${allowed[@]}")" '
BEGIN {
  n = split(listed, lines, "\n")
  for (i = 1; i <= n; ++i) {
    if (lines[i] == "") continue
    split(lines[i], w, " "); key = w[1] " " w[2] " " w[3]; allowed[key] = 1
  }
}
NF == 0 { next }
{
  split($2, at, ":"); key = $1 " " at[1] " " $3
  seen[key] = 1
  if (!(key in allowed) && !(key in told)) {
    told[key] = 1
    print $2 ": new " $1 " " $3 ": pass it down from app/main (constructor or services object) or list it in scripts/check-hooks.sh with the reason it must stay"
  }
}
END {
  # A tree without any of them (the check'"'"'s own test trees) is not the product: nothing to take out.
  for (key in allowed) if (key in seen) ++kept
  if (kept) for (key in allowed) if (!(key in seen)) print "note: " key " is listed in scripts/check-hooks.sh but gone; take its line out" > "/dev/stderr"
}' <<<"$found")

if [ -n "$report" ]; then
  echo "$report"
  echo "check-hooks: $(wc -l <<<"$report") process-wide hook(s) outside app/main that are not listed" >&2
  status=1
fi
exit "$status"
