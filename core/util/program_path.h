#pragma once
// The program file's path and folder, and the small path helpers the file locations use.
// Paths use '/'.

#include <string>

// The canonical form of an existing path (symbolic links and "." / ".." resolved); false when
// the path cannot be resolved.
bool GetShellPath(const std::string& path, std::string& resolved);
// The program file's path (/proc/self/exe), canonical when it can be resolved.
std::string GetProgramFilePath();
// The program's folder with '/' at the end; a build folder named "Release" (any case) at the
// end is removed, so a program run from such a folder uses the folder above it. A relative
// folder that is just "Release/" is kept.
std::string GetExecutableDirectory();
// The same rule for a given program file path.
std::string GetExecutableDirectory(const std::string& programFilePath);
// True when a file or folder of that path exists; one trailing '/' is ignored (but "/" stays
// the root) and an empty path tests the current directory.
bool DirectoryExists(const std::string& path);
// The path up to and including its last '/'; empty when it has none.
std::string GetDirectoryPart(const std::string& path);
// The text after the last '.' of the file name; empty when it has none.
std::string GetFileExtension(const std::string& path);
// The path without its last character when that is the separator '/'.
std::string StripTrailingBackslash(const std::string& path);
