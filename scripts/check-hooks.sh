#!/usr/bin/env bash
# Fails when product code outside app/main gains a process-wide hook. What the program chooses
# once (dialogs, clocks, the memory pool, displays, stores, ...) is made in app/main and handed
# down through constructors or one services object (ARCHITECTURE.md, "Where implementations are
# chosen"); a new hook would let a lower layer reach a choice nobody passed it. Counted as hooks:
#   install  a free function Install...( declared in a header
#   setter   a free function or static member Set...( declared in a header that takes no
#            object to change (no non-const reference), so it sets something process-wide
#   global   a name g_... in a .h or .cpp
#   static   a function-local static in a .cpp that is not const (a value kept for the process
#            behind a function, as a global is)
#   register a free function or static member Register...( declared in a header (it fills a
#            table of the process)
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
  "global platform/stop_request.cpp g_stopProgress | the close that follows the stop request (g_stopRequested) is the process's one close; the termination signals' handling in app/main sets what its progress does (the deadline again, the service manager told)"
  "setter platform/stop_request.h SetStopProgressHandler | app/main's termination signals' handling, with g_stopProgress"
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
  "global core/fft/fft_kernels.cpp g_wideAllowed | as g_allowed: whether the processor has 512-bit vectors is a fact of the process; the switch lets a test compare the wide loops with the AVX2 ones"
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
  "global platform/user_interaction.cpp g_installation | with InstallUserInteraction: the interaction in use, the thread that installed it and the lock other threads' calls hold"
  # Defaults for what is made where nothing is passed, and a registration across the layer order.
  "install core/spectra/scan_header.h InstallFutureScanTimeWarning | the warning of every scan header given none of its own: spectra are made in 48 places of 16 files (15 in app/, the rest in references, filters, tools, views) and copied freely, and the main frame's dialog reaches them only so; the spectrum file tool's workers carry their own (CScanHdr::SetScanTimeWarning) instead of swapping it"
  "global core/spectra/scan_header.cpp g_warning | with InstallFutureScanTimeWarning"
  "global core/spectra/scan_header.cpp g_defaultWarning | with InstallFutureScanTimeWarning"
  # Function-local statics that keep a value for the process (one line a name and file, however
  # many functions of the file use the name).
  "static platform/string_table.cpp table | the program's texts by number, filled by each library's CStringTableRegistration as it starts: constant data in effect"
  "static platform/string_table.cpp m | guards the texts' table (see table)"
  "static platform/settings_store.cpp m | one write of the settings files at a time in the process: each write reads, changes and replaces a whole file"
  "static platform/settings_store.cpp s | the process's two settings stores (user and machine-wide), made from the environment when first used and made again by ResetSettingsStores"
  "static platform/settings_store.cpp heldUser | the stores' files held while in use, so that no output is written over them (see g_heldFiles)"
  "static core/util/file_creation.cpp mutex | guards swept"
  "static core/util/file_creation.cpp swept | the folders whose leftover half-made files were already removed in this process: a cache of work done, no choice"
  "static platform/file_writer.cpp mutex | guards files and order"
  "static platform/file_writer.cpp files | the files this process made, by path, with who they are (device and inode): a later reopen of one opens only that file, wherever in the layers it happens; bounded, the oldest first out"
  "static platform/file_writer.cpp order | the order the made files were remembered in, so the oldest goes first (see files)"
  "static core/interferogram/discarded_scan.cpp mutex | guards said"
  "static core/interferogram/discarded_scan.cpp said | the reason files already refused and said so: said once a process, not at every dropped scan"
  "static processing/framework/spi_text.cpp files | the setup's scratch files being written, by path, with the descriptor the writer made: each algorithm's sections go through that descriptor, never through the name"
  "static core/spectra/date_fields.cpp mutex | guards readZone and readAt"
  "static core/spectra/date_fields.cpp readZone | the computer's local zone last read (a cache of the TZ setting and zone file, read again when they may have changed)"
  "static core/spectra/date_fields.cpp readAt | with readZone"
  "static core/spectra/spectrum.cpp factories | the frame classes of the data kinds (RegisterSpectrumFactory): a table of the program's own types, filled as the libraries start"
  "static core/results/results_file_parts.cpp factories | the results-file sub-header and record-block classes (RegisterResultsSubHeader, RegisterResultsRecordBlock): a table of the program's own types"
  "static core/results/results_file_parts.cpp layout | the CLS region block's layout (RegisterClsRegionResultsLayout), registered by processing/cls across the layer order"
  "static core/time/time_stamp.cpp value | the clock a test sets for a scope (CScopedClockOverride); empty in the product"
  "static core/time/selected_time_zone.cpp guard | guards told"
  "static core/time/selected_time_zone.cpp told | the data whose refused zone correction was said already: said once a process, not at every drawing"
  "static core/time/time_zone_database.cpp database | the computer's zone files, read once: a fact of the machine"
  "static core/time/computer_time_zone.cpp m | guards found and state"
  "static core/time/computer_time_zone.cpp found | the computer's own zone, found once and again on a time change: a fact of the machine"
  "static core/time/computer_time_zone.cpp state | the zone a test sets for a scope (CScopedComputerTimeZone); inactive in the product"
  "static core/fft/fft_twiddle_cache.cpp cache | the transforms' twiddle tables by size: a cache, never freed because plans may outlive static destruction"
  "static processing/spi/signal_processing_information.cpp factories | the algorithm of each of the eight slots (RegisterDefaultAlgorithm), filled by algorithm-set/ across the layer order"
  "static processing/framework/algorithm.cpp nobody | the questions of an algorithm given none: answers nothing, holds nothing"
  "static analysis/pnn/ui/neural_network_database.cpp counter | keeps database connection names unique in the process"
  "static devices/site/device_clock.cpp system | the system clock of devices given none: stateless"
  "static view-document/document_dialogs.cpp cancelling | the documents' dialogs of a document given none: cancels every question, stateless"
  "static plotting/graph/line_graphics.cpp display | the line graphs' memo switch, one for every graph as the profile keeps one"
  "static plotting/text/concentration_units_font_scroll_view.cpp options | the concentration views' options, one set for every view as the profile keeps one"
  "static plotting/frame/kav_frame.cpp makers | the tool bars of the view kinds (CKavFrame::RegisterBarMaker): a table of the program's own types"
  "static plotting/frame/kav_view.cpp views | every live view, for the update of all views; each view adds and removes itself"
  "static plotting/widgets/drag_and_drop_list_box.cpp clock | a monotonic clock started once"
  "static setup/sound-configuration/bell_player.cpp player | the one sound output of the process (the beam-block bell)"
  "static app/windows/view_registry.cpp registry | the view kinds the windows can open: a table of the program's own types"
  "static app/windows/view_registry.cpp registered | with registry: filled once"
  "static positioner-server/serial/debug_dump.cpp dump | the positioner server's one serial debug log file"
  "static data/demo-library/demo_library.cpp mutex | guards measured"
  "static data/demo-library/demo_library.cpp measured | the demo library's measured references by gas and axis: a cache, each measured once"
  "static data/demo-library/station_measurement.cpp mutex | one demo measurement at a time: the single beams share the station's phase correction"
  "static data/demo-library/station_measurement.cpp emptyAxis | the empty scene's single beam kept for the axis last asked for: a cache"
  "static data/demo-library/station_measurement.cpp clear | with emptyAxis"
  # Registrations: tables of the program's own types, filled as the libraries start (or again by
  # tests that replaced an entry), so that a lower layer can make an object of a higher one.
  "register core/spectra/spectrum.h RegisterSpectrumFactory | the interferogram and single beam classes, made by code of core/spectra"
  "register core/results/results_file_parts.h RegisterResultsSubHeader | the algorithms' results-file sub-headers, read by the results header in core/results"
  "register core/results/results_file_parts.h RegisterResultsRecordBlock | the algorithms' record blocks (as the sub-headers)"
  "register core/results/results_file_parts.h RegisterClsRegionResultsLayout | the CLS region block's layout from processing/cls"
  "register processing/spi/signal_processing_information.h RegisterDefaultAlgorithm | the algorithm of each slot, from algorithm-set/"
  "register processing/alignment/water_line_alignment_records.h RegisterWaterLineAlignmentResultsParts | this algorithm's results-file parts"
  "register processing/statistics/results_statistics_results.h RegisterResultsStatisticsResults | this algorithm's results-file parts"
  "register processing/cls/cls_results_records.h RegisterClsResultsParts | this algorithm's results-file parts"
  "register processing/chemicals/chemical_definitions_sub_header.h RegisterChemicalDefinitionsSubHeader | this sub-header's class"
  "register processing/background-filter/adaptive_background_filtering_sub_header.h RegisterAdaptiveBackgroundFilteringResultsFileHeader | this algorithm's results-file parts"
  "register analysis/emission/emission_rate_results.h RegisterEmissionRateResultsParts | this algorithm's results-file parts"
  "register analysis/nea/nea_noise_results.h RegisterNeaNoiseResultsParts | this algorithm's results-file parts"
  "register analysis/library-search/spectral_library_search_results_file_header.h RegisterSpectralLibrarySearchResultsParts | this algorithm's results-file parts"
  "register algorithm-set/algorithm_set.h RegisterDefaultAlgorithms | puts the set's algorithms back in their slots (tests that replaced one)"
  "register algorithm-set/algorithm_set.h RegisterProcessingResultsFileParts | puts the set's results-file parts back (tests that replaced one)"
  "register plotting/frame/kav_frame.h RegisterBarMaker | the tool bar of a view kind, from the view's own folder"
  "register plotting/spectrum/spectrum_tool_bar.h RegisterSpectrumToolBar | the spectrum views' tool bar (RegisterBarMaker)"
  "register views/history/concentration_history_view.h RegisterHistoryGraphToolBar | the history chart's tool bar (RegisterBarMaker)"
  "register views/rose/concentration_pollution_rose_view.h RegisterConcentrationRoseToolBar | the rose's tool bar (RegisterBarMaker)"
  "register devices/diagnostics/ui/peak_amplitude_search_view.h RegisterPeakAmplitudeSearchBars | the peak search view's tool bar (RegisterBarMaker)"
  "register app/shell/warning_windows.h RegisterDiagnosticViews | the diagnostic view kinds the windows can open"
  "register app/windows/view_registry.h RegisterAvailableViews | the view kinds the windows can open"
  "register app/shell/shell_registration.h RegisterShellFileTypes | not a hook: the command that registers the station's file types with the desktop"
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
  grep -rnE --include='*.cpp' '^[[:space:]]+static[[:space:]]+' "${present[@]}" \
    | awk '{
        split($0, p, ":"); line = $0; sub(/^[^:]*:[0-9]+:/, "", line); sub(/\/\/.*/, "", line)
        if (line ~ /^[[:space:]]+static[[:space:]]+(const|constexpr|thread_local)[[:space:]]/) next
        sub(/^[[:space:]]+static[[:space:]]+/, "", line)
        while (gsub(/<[^<>]*>/, "", line)) {}
        # A declaration of a function (its name capitalised, as the project names functions) or
        # an operator is no value.
        eq = index(line, "="); par = index(line, "(")
        if (par > 0 && (eq == 0 || par < eq)) {
          before = substr(line, 1, par - 1); sub(/[[:space:]]+$/, "", before)
          if (before ~ /operator/) next
          if (match(before, /[A-Za-z_~][A-Za-z0-9_]*$/) && substr(before, RSTART, 1) ~ /[A-Z~]/) next
        }
        if (match(line, /[=({;,]/)) line = substr(line, 1, RSTART - 1)
        sub(/\[[^]]*\][[:space:]]*$/, "", line); sub(/[[:space:]]+$/, "", line)
        if (!match(line, /[A-Za-z_][A-Za-z0-9_]*$/)) next
        name = substr(line, RSTART, RLENGTH)
        if (name ~ /^g_/) next
        print "static " p[1] ":" p[2] " " name
      }'
  grep -rnE --include='*.h' '^(void|bool|[[:space:]]+static[[:space:]]+(void|bool))[[:space:]]+Register[A-Z][A-Za-z0-9]*[[:space:]]*\(' "${present[@]}" \
    | awk '{ match($0, /Register[A-Z][A-Za-z0-9]*/); split($0, p, ":"); print "register " p[1] ":" p[2] " " substr($0, RSTART, RLENGTH) }'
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
