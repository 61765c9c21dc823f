#pragma once
// Replacing a file safely: the new content goes to a temporary file beside the target, is
// flushed to disk and renamed over the target, so a crash or a full disk leaves either the old
// file or the new one, never a half-written one (through platform/file_writer.h).

#include <string>

// Creates missing parent folders. Returns false (and leaves the old file untouched) on failure;
// errno then holds the cause.
[[nodiscard]] bool WriteFileAtomically(const std::string& path, const std::string& content);

// Creates a folder and its missing parents; true when it exists afterwards.
[[nodiscard]] bool MakeDirectories(const std::string& path);
