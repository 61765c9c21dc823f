#!/usr/bin/env bash
# Fails when something other than its owner could change a document's run state. The run's
# phase and the rest of its state (app/document/document_run_state.h) are changed by the run
# control alone (document_run_control.*, document_run_transitions.cpp), through the named moves
# of its table; a live document's phase (live_run_phase.h) by the live runs' coordinator alone,
# through its one Move (app/document/live_run_coordinator.cpp). So, in product code:
#   - the run control's handle on the changeable run state, m_runState, is named in the run
#     control's files only, and the document state's changeable member (m_run) is taken there
#     only, in document_run_transitions.cpp;
#   - the classes let in to the run state's private parts are the ones listed below: the run
#     control and the test access in the document state, the test access and the processing
#     scope in the run state;
#   - in the coordinator, a live run's phase (and the device step a Stop found) is assigned in
#     CLiveRunCoordinator::Move only;
#   - neither the run state, its run control nor the coordinator hands out a changeable
#     reference to a part of the run state (a counter, a flag, the phase, the state itself).
#
#   scripts/check-run-state.sh [source root]   prints each finding and exits 1
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

owner_files='^app/document/(document_run_control\.(h|cpp)|document_run_transitions\.cpp):'
state_h=app/document/document_state.h
run_h=app/document/document_run_state.h
coordinator=app/document/live_run_coordinator.cpp
# "file|friend", one a line: the classes let in to the run state's private parts.
friends=(
  "$state_h|CDocumentRunControl"
  "$state_h|CKavDocTestAccess"
  "$run_h|CKavDocTestAccess"
  "$run_h|CProcessingScope"
)

folders=(platform core processing macro analysis reports devices algorithm-set view-document plotting views setup app
         positioner-server data)
present=()
for dir in "${folders[@]}"; do [ -d "$dir" ] && present+=("$dir"); done
[ ${#present[@]} -gt 0 ] || { echo "check-run-state: no source folders under $root" >&2; exit 2; }

status=0
# file:line:text of the product lines that match, comments left out.
sources() {
  grep -rnE --include='*.h' --include='*.cpp' "$1" "${present[@]}" |
    awk -v pattern="$1" '{ text = $0; sub(/^[^:]*:[^:]*:/, "", text); sub(/\/\/.*/, "", text);
                           if (text ~ pattern) print }' | LC_ALL=C sort || true
}

handles=$(sources '(^|[^A-Za-z_0-9])m_runState([^A-Za-z_0-9]|$)' | grep -vE "$owner_files" || true)
if [ -n "$handles" ]; then
  sed 's/$/   (the changeable run state is the run control'"'"'s alone)/' <<<"$handles"
  status=1
fi

takes=$(sources '(State\(\)|m_state)\.m_run([^A-Za-z_0-9]|$)' | grep -v '^app/document/document_run_transitions\.cpp:' || true)
if [ -n "$takes" ]; then
  sed 's/$/   (the run state is taken changeable by the run control alone: document_run_transitions.cpp)/' <<<"$takes"
  status=1
fi

for file in "$state_h" "$run_h"; do
  [ -f "$file" ] || continue
  while IFS= read -r line; do
    [ -n "$line" ] || continue
    name=$(sed -E 's/.*friend[[:space:]]+(class|struct)[[:space:]]+([A-Za-z_0-9]+).*/\2/' <<<"${line#*:}")
    known=0
    for entry in "${friends[@]}"; do [ "$entry" = "$file|$name" ] && known=1; done
    if [ "$known" = 0 ]; then
      echo "$file:$line   (a class let in to the run state that is not listed in scripts/check-run-state.sh)"
      status=1
    fi
  done < <(grep -nE '^[[:space:]]*friend[[:space:]]+(class|struct)[[:space:]]' "$file" || true)
done

if [ -f "$coordinator" ]; then
  # The function each line is in: a definition starts at the line's beginning with
  # "... CLiveRunCoordinator::Name(".
  writes=$(awk '/^[A-Za-z].*CLiveRunCoordinator::[A-Za-z_0-9]+\(/ {
                  fn = $0; sub(/\(.*/, "", fn); sub(/.*::/, "", fn) }
                { text = $0; sub(/\/\/.*/, "", text) }
                text ~ /(\.|^[[:space:]]*)(phase|stoppedIn)[[:space:]]*=[^=]/ && fn != "Move" {
                  print FILENAME ":" FNR ":" $0 }' "$coordinator")
  if [ -n "$writes" ]; then
    sed 's/$/   (a live run'"'"'s phase changes by CLiveRunCoordinator::Move alone)/' <<<"$writes"
    status=1
  fi
fi

refs=$(grep -nHE '^[[:space:]]*(static[[:space:]]+)?(int|unsigned|bool|int64_t|EDocumentRunPhase|ELiveRunPhase|CDocumentRunState|CRun)[[:space:]]*&[[:space:]]*[A-Za-z_0-9]+[[:space:]]*\(' \
         "$run_h" app/document/document_run_control.h app/document/live_run_coordinator.h 2>/dev/null || true)
if [ -n "$refs" ]; then
  sed 's/$/   (a changeable reference to the run state handed out: give named moves or a scope instead)/' <<<"$refs"
  status=1
fi

[ "$status" = 0 ] || echo "check-run-state: the run state could be changed outside its owner" >&2
exit "$status"
