#pragma once
// Path texts with '/' as the separator. A network path is one whose first '/' is directly
// followed by a second ("//server/share/..."). The root of a path is the mount point of the
// file system that holds it (or "//server/share/" for a network path), ending in '/'.

#include <functional>
#include <string>

// The text before the last '/'; empty when there is none or it is the first character.
std::string GetPathDirectory(const std::string& path);
// The text after the last '/'; the whole text when there is none.
std::string GetPathFileName(const std::string& path);
// The file name without the text from its last '.' on.
std::string GetFileBaseName(const std::string& path);
// The text after the last '.' of the file name; empty when it has none.
std::string GetPathExtension(const std::string& path);
// The absolute, normalised form of the path (the file need not exist); empty for an empty path
// or one that cannot be converted.
std::string GetFullPath(const std::string& path);
// True when a file or folder of that path exists; one trailing '/' is ignored; an empty path
// gives false.
bool PathExists(const std::string& path);
// White space trimmed, then one leading and one trailing double quote removed.
std::string StripQuotes(const std::string& text);
bool IsUncPath(const std::string& path);
// The canonical form of an existing path; false when it cannot be resolved.
bool GetShellResolvedPath(const std::string& path, std::string& resolved);
// The root of the path with '/' at the end; for a path that does not exist yet, the root of
// its nearest existing folder. Empty when there is none.
std::string GetPathRoot(const std::string& path);
// The short name of the volume that holds the path: the root without its trailing '/' ("/"
// for the root file system, "//server/share" for a network path); empty when there is none.
std::string GetDriveDisplayName(const std::string& path);

// Width of a text in the caller's units (pixels of the font it is drawn with).
using TextWidthFunction = std::function<int(const std::string&)>;
// The path shortened with "..." to fit the width: leading folders are replaced by ".../"
// after the root, and when even that is too wide the end is cut and "..." appended.
std::string CompactPath(const std::string& path, int width, const TextWidthFunction& textWidth);
