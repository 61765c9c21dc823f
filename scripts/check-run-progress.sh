#!/usr/bin/env bash
# Fails when something could keep an unattended station's watch fed other than its run's
# progress. The watch (app/main/unattended_run.cpp) feeds the service manager's watchdog from one
# function, and only while the run progresses: a frame done, or a wait the macro or the setup
# asked for, each marked with CRunFaults::MarkProgress. So:
#   - "WATCHDOG=1" is written in one product line, in app/main/unattended_run.cpp;
#   - the notification socket is written to by app/main/unattended_run.cpp alone, and by
#     app/main/termination_signals.cpp during a stop, which only asks for more time to close
#     (EXTEND_TIMEOUT_USEC: it feeds no watchdog, and "WATCHDOG=1" is checked above);
#   - MarkProgress is called only from the places listed below, each with what it marks; a call
#     elsewhere (a timer that ticks while a document collects, attaches or retries would feed the
#     watch for ever) fails until it is listed here with its reason, and a listed place that no
#     longer marks fails too.
#
#   scripts/check-run-progress.sh [source root]   prints each finding and exits 1
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

# file: what its marks are
allowed=(
  "app/document/live/live_collection.cpp: a live frame done; the period after it; a collection's scans"
  "app/document/live/live_site_steps.cpp: the weather's collection"
  "app/document/live/live_document_state.h: a device's step timer"
  "app/document/document_run_control.cpp: a frame of a file run done"
  "app/macro/kav_macro_procedures.cpp: a macro's Delay or DelayUntil"
  "app/main/unattended_run.cpp: the station ready; the macro started again"
)

folders=(platform core processing macro analysis reports devices algorithm-set view-document plotting views setup app
         positioner-server tools)
present=()
for dir in "${folders[@]}"; do [ -d "$dir" ] && present+=("$dir"); done
[ ${#present[@]} -gt 0 ] || { echo "check-run-progress: no source folders under $root" >&2; exit 2; }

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
