#!/usr/bin/env bash
# Fails when product code opens a file for writing itself instead of through the one writer
# (platform/file_writer.h: a temporary file of its own beside the target, renamed over it once
# whole; CFile::OpenTemporaryFor and OpenForCreation in core/util/file_creation.h are built on
# it). A raw open would let a name the program did not choose be followed (a link planted at a
# temporary name) or a file be emptied before its replacement is whole. Counted as raw write
# opens, one a line (comment lines skipped):
#   open(2)  O_CREAT, O_WRONLY, O_RDWR, O_APPEND, O_TRUNC
#   stdio    fopen(, freopen(, fdopen( with a mode that writes ("w", "a", "r+")
#   streams  an ofstream/fstream built with a path, ios::out, ios::app, ios::trunc
#   Qt       QIODevice/QFile::WriteOnly, ReadWrite, Append, Truncate; QSaveFile
#   CFile    modeCreate (creates or empties in place), modeWrite, modeReadWrite (writes in place)
#   temp     mkstemp(, mkostemp(, mkstemps(, creat(
#   library  entry points through which a library opens a file to write it, out of sight of the
#            lines above: sqlite3_open(, sqlite3_open_v2(, sqlite3_open16(, a Qt SQL connection's
#            setDatabaseName( (SQLite creates a missing file and writes in place), QPdfWriter, a
#            printer's setOutputFileName( (the PDF is written straight to that name). Each such
#            target passes the output check (core/util/output_path_check.h) or is a temporary
#            file the writer made, and is listed below with the reason.
# and raw removals, which would take away whatever stands at a name, a file put there by someone
# else included: unlink(, unlinkat(, filesystem::remove( and remove_all(, QFile::remove(, a
# file object's .remove(). A file of the run goes through the writer's removals
# (platform/file_removal.h: RemoveIdentifiedFile, only while its name still names it, or
# RemoveRegularFile);
# and raw syncs: fsync(, fdatasync(, syncfs(: a sync outside the writer is done on a descriptor
# opened for it, by a name, where a link, a FIFO (whose open would hang the syncing thread) or
# another file may stand by then; SyncNamedFile (the file made, and only it) and the file
# object's Flush (its own descriptor) are the writer's.
# The writer itself (platform/file_writer.cpp, its removals in platform/file_removal.cpp) and
# the file object it hands its descriptor to (core/util/file.*) are where these belong. Open flags on a line that calls one of the writer's
# entries (OpenForCreation, OpenTemporaryFor, CommitCreation, OpenIdentified, OpenMade,
# ReopenIdentifiedFile, OpenForAppending, OpenExisting) are the writer's: a file made through it,
# opened again only as the file it made, or appended to or gone on with only as a regular file
# with no other name. A file
# reopened by its name (an ofstream append, a CFile Open with write flags) is a raw open. tests/, bench/, fuzz/, simulators/ (stand-ins for
# devices, run only beside tests and demos), tools/ and packaging/ (build-time helpers) are not
# product code. What must stay is listed below as "file token | reason": the token (as
# reported) is allowed in that file for that reason; a listed pair that is gone is named so
# that its line goes too.
#
#   scripts/check-writes.sh [source root]     prints each raw write open not listed and exits 1
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

product=(platform core processing macro analysis reports devices algorithm-set view-document plotting views setup
         app positioner-server data)
writer=(platform/file_writer.cpp platform/file_writer.h platform/file_removal.cpp platform/file_removal.h core/util/file.cpp
        core/util/file.h)

allowed=(
  # The writer's own entries, one step away: a stream over the descriptor it gave, the flags it is
  # handed in a constant, a file object handing its flags on.
  "positioner-server/serial/debug_dump.cpp fdopen | the serial trace of the positioner server: a stream over the descriptor OpenForAppending gave (no link followed, no file with other names), no name opened"
  "reports/averaging/averaging_file.cpp modeWrite | the flags of OpenForCreation and CommitCreation, kept in a constant"
  "core/util/kav_file.cpp modeCreate | CKavFile::Open hands its flags on to CFile::Open (a create resets the checkpoint); no file is made there"
  # A file that has no name: nothing can be planted at it, found through it or replaced by it.
  "analysis/nea/nea_released_values.cpp O_RDWR | the unnamed scratch file (O_TMPFILE|O_EXCL, never given a name) that holds the NEA values of a run's earlier frames for its export; it goes with its descriptor"
  # Devices: not files.
  "positioner-server/serial/serial_comm_helper.cpp O_RDWR | the positioner's serial port, a device opened to talk to it"
  "setup/sound-configuration/bell_player.cpp O_WRONLY | /dev/null as the sound player's output, nothing written to a file"
  "plotting/frame/kav_view.cpp QIODevice::WriteOnly | a QBuffer in memory (the picture's bytes then go through WriteFileAtomically)"
  # Files a library opens by name.
  # Removals of the writer's own temporary files, and of a file a program wrote for itself.
  "platform/atomic_file.cpp unlink | the temporary file WriteFileAtomically made itself, removed when its write failed"
  "core/util/file_creation.cpp unlink | the sweep of the writer's leftover temporary files (.sv~<random>.creating), each checked to be one before it goes"
  "core/spectra/spc_writer.cpp unlink | the temporary file of a conversion that failed, before it was renamed into place"
  "positioner-server/app/tovadrex_app.cpp remove() | the session bus's service file Tovadrex wrote for itself, taken away by -UnregServer"
  "plotting/frame/kav_view.cpp setOutputFileName | the printer writes into the temporary file the writer made after the output check (CheckOutputPath), whose descriptor is kept: once printed, the name must still name that file and the file hold what was printed (WroteIntoOwnTemporary), else nothing is put in place; renamed over the chosen file only while that name is still the file made; then the printer names the chosen file again"
  "setup/chemical-database/recordset.cpp setDatabaseName | the chemical database opened read-only (QSQLITE_OPEN_READONLY), and only when it is there as a regular file"
  "setup/chemical-database/chemical_database.cpp setDatabaseName | the chemical database's version read (QSQLITE_OPEN_READONLY), only when it is there as a regular file"
  "analysis/pnn/ui/neural_network_database.cpp setDatabaseName | the neural-network database opened read-only (QSQLITE_OPEN_READONLY), only when it is there as a file"
  "data/pnn/neural_net_database_writer.cpp setDatabaseName | the demo neural-network database filled in the empty temporary file the writer made, whose descriptor is kept: once filled, the name must still name that file and the file hold what SQLite wrote (WroteIntoOwnTemporary), else refused; renamed over it once whole (only while that name is still the file made)"
  "data/data-sources/demo_chemical_database.cpp setDatabaseName | the demo chemical database filled in the empty temporary file the writer made, whose descriptor is kept: once filled, the name must still name that file and the file hold what SQLite wrote (WroteIntoOwnTemporary), else refused; renamed over it once whole (only while that name is still the file made)"
)

present=()
for dir in "${product[@]}"; do [ -d "$dir" ] && present+=("$dir"); done
[ ${#present[@]} -gt 0 ] || { echo "check-writes: no source folders under $root" >&2; exit 2; }

# The writer's entry points: the open flags on a line that calls one go to the writer.
writer_call='(OpenForCreation|OpenTemporaryFor|OpenIdentified|OpenMade|OpenExisting|CommitCreation|ReopenIdentifiedFile|OpenForAppending|OpenExistingFile)[[:space:]]*\('

pattern='\bO_(CREAT|WRONLY|RDWR|APPEND|TRUNC)\b|\b(fopen|freopen|fdopen)[[:space:]]*\([^;]*"(w|a|r\+)[bx+]*"|\b(o?fstream)([[:space:]]+[A-Za-z_][A-Za-z0-9_]*)?[[:space:]]*[({]|\bios(_base)?::(out|app|trunc)\b|\b(QIODevice|QFile)::(WriteOnly|ReadWrite|Append|Truncate)\b|\bQSaveFile\b|\bmode(Create|Write|ReadWrite)\b|\bmk(o?stemps?|ostemps?)[[:space:]]*\(|\bcreat[[:space:]]*\(|\bsqlite3_open(16|_v2)?[[:space:]]*\(|\bsetDatabaseName[[:space:]]*\(|\bQPdfWriter\b|\bsetOutputFileName[[:space:]]*\(|\bunlink(at)?[[:space:]]*\(|\bfilesystem::remove(_all)?[[:space:]]*\(|\bQFile::remove[[:space:]]*\(|\.remove[[:space:]]*\(\)|\b(fsync|fdatasync|syncfs)[[:space:]]*\('

# "token file:line", one a raw write open found.
found=$(grep -rnE --include='*.h' --include='*.cpp' "$pattern" "${present[@]}" \
  | awk -v writer="$(printf '%s\n' "${writer[@]}")" -v writerCall="$writer_call" '
    BEGIN { n = split(writer, w, "\n"); for (i = 1; i <= n; ++i) if (w[i] != "") mine[w[i]] = 1 }
    {
      file = $0; sub(/:.*/, "", file)
      if (file in mine) next
      rest = substr($0, length(file) + 2); lineno = rest; sub(/:.*/, "", lineno)
      line = substr(rest, length(lineno) + 2)
      if (line ~ /^[[:space:]]*\/\//) next
      sub(/\/\/.*/, "", line)
      # Flags handed to the writer itself (a file made through it, or opened again only as the
      # file it made) are no raw open; the same flags anywhere else are.
      if (line ~ writerCall) gsub(/O_(CREAT|WRONLY|RDWR|APPEND|TRUNC)|mode(Create|Write|ReadWrite)/, "", line)
      print file ":" lineno "\t" line
    }' \
  | while IFS=$'\t' read -r at code; do
      grep -oE "$pattern" <<<"$code" | sed -E -e 's/[[:space:]]*[({]$//' -e 's/^o?fstream([[:space:]].*)?$/ofstream/' \
        -e 's/^std:://' -e 's/^(fopen|freopen|fdopen).*/\1/' -e 's/^\.remove.*/remove()/' -e "s|\$| $at|"
    done || true)

status=0
report=$(awk -v listed="$(printf '%s\n' "${allowed[@]}")" '
BEGIN {
  n = split(listed, lines, "\n")
  for (i = 1; i <= n; ++i) {
    if (lines[i] == "") continue
    split(lines[i], w, " "); key = w[1] " " w[2]; allowed[key] = 1
  }
}
NF == 0 { next }
{
  split($2, at, ":"); key = at[1] " " $1
  seen[key] = 1
  if (key in allowed) next
  if ($1 ~ /unlink|remove/) print $2 ": raw removal (" $1 "): go through platform/file_removal.h (RemoveIdentifiedFile, RemoveRegularFile) or list it in scripts/check-writes.sh with the reason it must stay"
  else if ($1 ~ /sync$/) print $2 ": raw sync (" $1 "): sync through platform/file_writer.h (SyncNamedFile, the file object'"'"'s Flush) or list it in scripts/check-writes.sh with the reason it must stay"
  else print $2 ": raw write open (" $1 "): go through platform/file_writer.h (OpenForCreation, CFile::OpenTemporaryFor, WriteFileAtomically) or list it in scripts/check-writes.sh with the reason it must stay"
}
END {
  for (key in allowed) if (key in seen) ++kept
  if (kept) for (key in allowed) if (!(key in seen)) print "note: " key " is listed in scripts/check-writes.sh but gone; take its line out" > "/dev/stderr"
}' <<<"$found")

if [ -n "$report" ]; then
  echo "$report"
  echo "check-writes: $(wc -l <<<"$report") raw write open(s), removal(s) or sync(s) outside the writer that are not listed" >&2
  status=1
fi
exit "$status"
