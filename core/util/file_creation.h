#pragma once
// A file made whole before anyone sees it: it is written under a temporary name of its own
// beside its path (".<random>.creating", made by the one writer, platform/file_writer.h) and
// renamed into place once complete, so that a crash while it is written leaves no file at the
// path (or the file it replaces), never a part of one.
//
//     OpenForCreation(file, path, flags);   ... write the header ...   CommitCreation(file, flags);
//
// Until the commit the file object names the temporary file; after it, the path: the same open
// file at the same position (the checkpoint of a CKavFile stays), no name looked up again.

#include "core/util/kav_file.h"

#include <ctime>
#include <string>
#include <vector>

// ".sv~<anything>.creating": a temporary file of a creation (this program's, or an earlier
// one's); the mark is the writer's, so another program's ".<name>.creating" is not one.
bool IsCreationPath(const std::string& path);

// Creates a new temporary file for the path (a name nothing else has; a folder or special file at
// the path is refused); on failure the error names the path.
[[nodiscard]] bool OpenForCreation(CKavFile& file, const std::string& path, unsigned flags, CFileException* error = nullptr);
// The file is open under its temporary name.
bool IsBeingCreated(const CFile& file);
// The path the file is being created for (its own path when it is not).
std::string FinalPathOf(const CFile& file);
// Writes the file through to the disk and renames it into place; the file stays open there (flags
// are those it was opened with). True also when the file is not being created. On failure the
// temporary file is removed and the file closed.
[[nodiscard]] bool CommitCreation(CKavFile& file, unsigned flags, CFileException* error = nullptr);
// The same: the flags are the file's own (CommitCreation never opens it again).
[[nodiscard]] bool CommitCreation(CKavFile& file, CFileException* error = nullptr);
// Closes the file and removes it when it is still under its temporary name.
void AbandonCreation(CFile& file) noexcept;

// Temporary files that outlived their writer (a kill or a crash while a file was made): in the
// folder, each file with a temporary name (IsCreationPath) that is a regular file with no other
// link, that no writer holds open (CFile::FindWriter), that was last written before olderThan
// and that carries the writer's creation record (HasCreationRecord: the name alone is anyone's
// to give) or is empty (nothing in it to lose) is removed. The paths removed, in the folder's order; kept, when given, receives those
// that would have been removed but carry no such record. A writer takes its lock just after it
// creates its temporary file: the age keeps that moment out of reach.
std::vector<std::string> RemoveLeftoverCreations(const std::string& folder, std::time_t olderThan,
                                                 std::vector<std::string>* kept = nullptr);
std::vector<std::string> RemoveLeftoverCreations(const std::string& folder, const timespec& olderThan,
                                                 std::vector<std::string>* kept = nullptr);
// How old a temporary file without a writer must be to be taken for a leftover.
constexpr int kLeftoverCreationAgeSeconds = 2;
// When the process started (as the system's clock read it when the program was loaded).
timespec ProcessStartTime();
// The first creation of the process in a folder removes the leftovers there first (each
// logged, and each file kept for want of the writer's record logged once with the reason): those
// last written before the process started and kLeftoverCreationAgeSeconds ago.
// Later ones in the same folder do not look again. OpenForCreation does this itself.
void RemoveLeftoverCreationsOnce(const std::string& folder);
