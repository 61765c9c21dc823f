#!/usr/bin/env bash
# Fails when something could keep an unattended station's watch fed other than its run's
# progress. The watch (app/main/unattended_run.cpp) feeds the service manager's watchdog from one
# function, and only while the run progresses: a frame accounted for (its record in the results
# file and its frame in each data file, or left out by the save rules, or discarded for a reason
# the run gives), or a wait the macro or the setup asked for (CRunFaults::MarkProgress). So:
#   - "WATCHDOG=1" is written in one product line, in app/main/unattended_run.cpp;
#   - the notification socket is written to by app/main/unattended_run.cpp alone, and by
#     app/main/termination_signals.cpp during a stop, which only asks for more time to close
#     (EXTEND_TIMEOUT_USEC: it feeds no watchdog, and "WATCHDOG=1" is checked above);
#   - a frame is accounted for by the frame writer alone (app/document/frame_writer.cpp, the one
#     road of every record and frame, which knows whether they reached their files): the
#     CRunFaults frame marks are called nowhere else, and each place where a frame's work ends
#     hands it to the writer (CFrameWriter::AccountFrame); a frame done is never marked as
#     progress by itself (MarkProgress without a wait), so a frame processed and not stored
#     cannot feed the watch;
#   - the run's start is marked by the watch alone (MarkRunStarted, app/main/unattended_run.cpp);
#   - MarkProgress (a wait) is called only from the places listed below, each with what it
#     marks; a call elsewhere (a timer that ticks while a document collects, attaches or
#     retries would feed the watch for ever) fails until it is listed here with its reason, and a
#     listed place that no longer marks fails too.
#
#   scripts/check-run-progress.sh [source root]   prints each finding and exits 1
set -euo pipefail
# shellcheck source=lib/product_lines.sh
. "$(cd "$(dirname "$0")" && pwd)/lib/product_lines.sh"
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

# file: what its marks are (waits)
allowed=(
  "app/document/live/live_collection.cpp: the period after a frame; a collection's scans"
  "app/document/live/live_site_steps.cpp: the weather's collection"
  "app/document/live/live_document_state.h: a device's step timer"
  "app/macro/kav_macro_procedures.cpp: a macro's Delay or DelayUntil"
)
# Where a frame's work ends (each hands the frame to the writer to be accounted for).
frame_ends=(
  "app/document/live/live_collection.cpp: a live frame collected and processed, or discarded"
  "app/document/document_run_control.cpp: a frame of a file run processed"
)

product_folders check-run-progress platform core processing macro analysis reports devices algorithm-set \
  view-document plotting views setup app positioner-server tools

status=0
sources() { grep -rnE --include='*.h' --include='*.cpp' "$1" "${present[@]}" | LC_ALL=C sort || true; }

feeds=$(sources 'WATCHDOG=1')
others=$(grep -v '^app/main/unattended_run\.cpp:' <<<"$feeds" | sed '/^$/d' || true)
if [ -n "$others" ]; then
  sed 's/$/   (the watchdog is fed by the run'"'"'s watch alone, in app\/main\/unattended_run.cpp)/' <<<"$others"
  status=1
fi
if [ "$(grep -c '^app/main/unattended_run\.cpp:' <<<"$feeds" || true)" -gt 1 ]; then
  grep '^app/main/unattended_run\.cpp:' <<<"$feeds" | sed 's/$/   (one line feeds the watchdog: FeedWatchdog)/'
  status=1
fi

notifies=$(sources 'NotifyServiceManager\(' | grep -vE '^app/main/(unattended_run|service_notify)\.(cpp|h):|^app/main/termination_signals\.cpp:.*NOTIFY_SOCKET' || true)
if [ -n "$notifies" ]; then
  sed 's/$/   (only the run'"'"'s watch writes to the service manager)/' <<<"$notifies"
  status=1
fi

frame_marks=$(sources 'MarkFrame(Stored|Discarded|NotStored)\(' | grep -vE '^(platform/run_fault|app/document/frame_writer)\.(h|cpp):' || true)
if [ -n "$frame_marks" ]; then
  sed 's/$/   (a frame is accounted for by the frame writer alone, which knows whether it was stored)/' <<<"$frame_marks"
  status=1
fi
starts=$(sources 'MarkRunStarted\(' | grep -vE '^(platform/run_fault\.(h|cpp)|app/main/unattended_run\.cpp):' || true)
if [ -n "$starts" ]; then
  sed 's/$/   (the run'"'"'s start is marked by its watch alone)/' <<<"$starts"
  status=1
fi
bare=$(sources 'MarkProgress\([[:space:]]*\)' || true)
if [ -n "$bare" ]; then
  sed 's/$/   (a frame done is no progress by itself: CFrameWriter::AccountFrame accounts for it once it is stored)/' <<<"$bare"
  status=1
fi
accounted=$(sources 'AccountFrame\(\)')
for entry in "${frame_ends[@]}"; do
  f=${entry%%:*}
  if ! grep -q "^$f:" <<<"$accounted"; then
    echo "$f: its frames' work ends there (${entry#*: }), but it hands no frame to CFrameWriter::AccountFrame"
    status=1
  fi
done

marks=$(sources 'MarkProgress\(' | grep -v '^platform/run_fault\.\(h\|cpp\):' || true)
listed=()
for entry in "${allowed[@]}"; do listed+=("${entry%%:*}"); done
while IFS= read -r line; do
  [ -n "$line" ] || continue
  file=${line%%:*}
  known=0
  for l in "${listed[@]}"; do [ "$l" = "$file" ] && known=1; done
  if [ "$known" = 0 ]; then
    echo "$line   (a progress mark not listed in scripts/check-run-progress.sh: is it a frame done or a bounded wait?)"
    status=1
  fi
done <<<"$marks"
for l in "${listed[@]}"; do
  if ! grep -q "^$l:" <<<"$marks"; then
    echo "$l: listed as marking the run's progress, but marks none"
    status=1
  fi
done

[ "$status" = 0 ] || echo "check-run-progress: something other than the run's progress could feed the watch" >&2
exit "$status"
