#!/usr/bin/env bash
# Fails when a document's close can go around its wait for the frame being processed. A frame's
# processing lets events through, so a close may arrive in the middle of it; the document's File
# Close command (CKavDoc::OnCommand, app/document/document_commands.cpp) puts such a close off
# until the frame is done. So, in product code:
#   - COutputFiles::OnFileClose (the questions, the files, the document gone) is called from that
#     command alone;
#   - the close of a document whose windows went (OnCloseDocument) is called in the places
#     listed below alone, each of which waits for the frame or never meets one.
#
#   scripts/check-document-close.sh [source root]   prints each finding and exits 1
set -euo pipefail
# shellcheck source=lib/product_lines.sh
. "$(cd "$(dirname "$0")" && pwd)/lib/product_lines.sh"
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

# The one caller of OnFileClose, and its own file.
file_close_callers='^app/document/(document_commands\.cpp|output_files\.(h|cpp)):'
# "file|why": where a document whose windows went is closed.
window_closes=(
  "app/document/output_files.cpp|File Close itself, after the command's wait"
  "app/document/output_files.h|the declaration"
  "app/document/close_decision.cpp|every document at once: the main window's close waits for the frame first"
  "app/windows/document_windows.cpp|the last window's close: waits for the frame (CloseAfterFrame)"
  "app/windows/document_printing.cpp|a document opened to be printed, never run"
)

product_folders check-document-close platform core processing macro analysis reports devices algorithm-set \
  view-document plotting views setup app positioner-server data

status=0
calls=$(product_lines '(^|[^A-Za-z_0-9])OnFileClose[[:space:]]*\(' | grep -vE "$file_close_callers" || true)
if [ -n "$calls" ]; then
  sed 's/$/   (File Close is the document'"'"'s command alone: CKavDoc::OnCommand(ID_DOC_FILE_CLOSE), which waits for a frame being processed)/' <<<"$calls"
  status=1
fi

while IFS= read -r line; do
  [ -n "$line" ] || continue
  known=0
  for entry in "${window_closes[@]}"; do [ "${line%%:*}" = "${entry%%|*}" ] && known=1; done
  if [ "$known" = 0 ]; then
    echo "$line   (a document closed where scripts/check-document-close.sh does not list it: it must wait for a frame being processed)"
    status=1
  fi
done < <(product_lines '(^|[^A-Za-z_0-9])OnCloseDocument[[:space:]]*\(')

[ "$status" = 0 ] && echo "check-document-close: every close of a document goes through the ones that wait for its frame"
exit "$status"
