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
#     reference to a part of the run state (a counter, a flag, the phase, the state itself);
#   - the current frame and the step in progress (m_currentFrame, m_busy) are written in the
#     run state's named moves alone (the functions of document_run_state.cpp listed below), never
#     in its header, and no product code calls a plain setter of them (SetCurrentFrame, SetBusy);
#   - a refused move is never ignored: each checked move of the run state, the live runs'
#     coordinator and the run control's transitions (listed below) is declared [[nodiscard]], so
#     the build (-Werror, as CI builds) fails on a call whose answer nobody takes; and no product
#     line throws an answer away on purpose ((void), static_cast<void>, std::ignore).
#
#   scripts/check-run-state.sh [source root]   prints each finding and exits 1
set -euo pipefail
# shellcheck source=lib/product_lines.sh
. "$(cd "$(dirname "$0")" && pwd)/lib/product_lines.sh"
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

owner_files='^app/document/(document_run_control\.(h|cpp)|document_run_transitions\.cpp):'
state_h=app/document/document_state.h
run_h=app/document/document_run_state.h
coordinator=app/document/live_run_coordinator.cpp
run_cpp=app/document/document_run_state.cpp
# The named moves of the frame counter and the step: the only writers of their fields.
frame_moves='BeginArming|BeginStep|EndStep|AdvanceFrame|AddCollectedFrame|StepBackFrame|GoToFrame|RestartFrames'
# "file|moves": the checked moves each header declares, all [[nodiscard]].
checked=(
  "$run_h|Reset|Arm|Stop|EndSingleFrame|FollowRemote|FastForward|Rewind|StopAfterStep|BeginArming|BeginStep|EndStep|AdvanceFrame|AddCollectedFrame|StepBackFrame|GoToFrame|Move"
  "app/document/live_run_coordinator.h|BeginRun|WaitForFtir|BeginFilling|BeginPositioning|BeginCollecting|EndCollecting|StartAll|StepAll|Move"
  "app/document/live_runs.h|BeginRun|StartAll|StepAll"
  "app/document/document_run_control.h|OnStart|OnStep|StartProcessing|StepProcessing|StartLiveRun|ResetRun|ArmRun|EnterStep|BeginStep|BeginFrameCollection|SetPlaybackPosition|FollowToLastFrame"
)
# "file|friend", one a line: the classes let in to the run state's private parts.
friends=(
  "$state_h|CDocumentRunControl"
  "$state_h|CKavDocTestAccess"
  "$run_h|CKavDocTestAccess"
  "$run_h|CProcessingScope"
)

product_folders check-run-state platform core processing macro analysis reports devices algorithm-set \
  view-document plotting views setup app positioner-server data

status=0

handles=$(product_lines '(^|[^A-Za-z_0-9])m_runState([^A-Za-z_0-9]|$)' | grep -vE "$owner_files" || true)
if [ -n "$handles" ]; then
  sed 's/$/   (the changeable run state is the run control'"'"'s alone)/' <<<"$handles"
  status=1
fi

takes=$(product_lines '(State\(\)|m_state)\.m_run([^A-Za-z_0-9]|$)' | grep -v '^app/document/document_run_transitions\.cpp:' || true)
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

# A write of the frame counter or the step: an assignment, a compound one, an increment (a
# member's first value in the header is no write).
export field_write='(m_currentFrame|m_busy)[[:space:]]*([-+*/]?=[^=]|[+][+]|--)|([+][+]|--)[[:space:]]*(m_currentFrame|m_busy)'
export frame_moves
if [ -f "$run_h" ]; then
  inline=$(awk '{ text = $0; sub(/\/\/.*/, "", text) }
                text ~ /^[[:space:]]*(bool|int)[[:space:]]+(m_currentFrame|m_busy)[[:space:]]*=/ { next }
                text ~ ENVIRON["field_write"] { print FILENAME ":" FNR ":" $0 }' "$run_h")
  if [ -n "$inline" ]; then
    sed 's/$/   (the frame counter and the step change by the named moves of document_run_state.cpp alone)/' <<<"$inline"
    status=1
  fi
fi
if [ -f "$run_cpp" ]; then
  moves=$(awk '/^[A-Za-z].*CDocumentRunState::[A-Za-z_0-9]+\(/ { fn = $0; sub(/\(.*/, "", fn); sub(/.*::/, "", fn) }
               { text = $0; sub(/\/\/.*/, "", text) }
               text ~ ENVIRON["field_write"] && fn !~ ("^(" ENVIRON["frame_moves"] ")$") { print FILENAME ":" FNR ":" $0 }' "$run_cpp")
  if [ -n "$moves" ]; then
    sed 's/$/   (the frame counter and the step change by their named moves alone: '"${frame_moves//|/, }"')/' <<<"$moves"
    status=1
  fi
fi
setters=$(product_lines '(^|[^A-Za-z_0-9])(SetCurrentFrame|SetBusy)[[:space:]]*\(')
if [ -n "$setters" ]; then
  sed 's/$/   (a plain setter of the frame counter or the step: use a named move of the run state)/' <<<"$setters"
  status=1
fi

all_checked=
for entry in "${checked[@]}"; do
  file=${entry%%|*}
  names=${entry#*|}
  all_checked="${all_checked:+$all_checked|}$names"
  [ -f "$file" ] || continue
  bare=$(awk -v names="^(${names})$" '{ text = $0; sub(/\/\/.*/, "", text) }
              match(text, /^[[:space:]]*(virtual[[:space:]]+|static[[:space:]]+)*bool[[:space:]]+[A-Za-z_0-9]+[[:space:]]*\(/) {
                name = text; sub(/^[[:space:]]*(virtual[[:space:]]+|static[[:space:]]+)*bool[[:space:]]+/, "", name); sub(/[[:space:]]*\(.*/, "", name)
                if (name ~ names) print FILENAME ":" FNR ":" $0 }' "$file")
  if [ -n "$bare" ]; then
    sed 's/$/   (a checked move without [[nodiscard]]: a caller could go on past its refusal)/' <<<"$bare"
    status=1
  fi
done
thrown=$(product_lines "(\\(void\\)|static_cast<void>\\(|std::ignore[[:space:]]*=)[^;]*(^|[^A-Za-z_0-9])(${all_checked})[[:space:]]*\\(")
if [ -n "$thrown" ]; then
  sed 's/$/   (the answer of a checked move thrown away: act on its refusal)/' <<<"$thrown"
  status=1
fi

[ "$status" = 0 ] || echo "check-run-state: the run state could be changed outside its owner, or a refused move ignored" >&2
exit "$status"
