#pragma once
// The writer's removals (beside platform/file_writer.h): a file the program made goes only while
// its name still names it, so that whatever was put at the name since (a link, another
// program's file) is never taken away in its place.

#include "platform/file_writer.h"

#include <string>

// Removes the file at path only while the path names the identified file itself (no link
// followed). False with kReplacedFileErrno when something else stands there, EINVAL for an
// unknown identity, lstat's or unlink's errno otherwise (ENOENT: nothing is there).
bool RemoveIdentifiedFile(const std::string& path, const SFileIdentity& identity);

// Removes the file at path when it is a regular file with no other name (a link is not
// followed, a folder or special file not touched), for a caller that does not know who the
// file is. False with errno set otherwise (EACCES for what is not taken).
bool RemoveRegularFile(const std::string& path);
