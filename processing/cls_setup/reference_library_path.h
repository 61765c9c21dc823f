#pragma once
// Reference spectrum paths in setup files are kept relative to the reference library root
// (file location 0) through the token "<ReferenceLibraryRoot>", so that a setup moves with its
// library.

#include <string>

inline constexpr char kReferenceLibraryRootToken[] = "<ReferenceLibraryRoot>";
inline constexpr char kReferenceFolderName[] = "RefFile";

// The reference library root as configured now (ends in '/').
std::string GetReferenceLibraryRoot();

// The path as written: the token followed by the path from the root's last character on, when
// the path is longer than the root, starts with the root and continues with "RefFile" (both
// compared without regard to case); any other path unchanged.
std::string ReplaceReferenceLibraryRoot(const std::string& path, const std::string& root);
// The path as read: a path longer than the token that starts with it (any case) becomes the
// root followed by the path without the token and the separator after it; the separators of
// that tail may be '\' or '/' and become '/'. Any other path unchanged.
std::string ExpandReferenceLibraryRoot(const std::string& path, const std::string& root);
// A chemical database's reference file (REF_FILE, relative to the library root, '\' or '/'
// separators, one leading separator dropped) joined to the root.
std::string GetDatabaseReferencePath(const std::string& root, const std::string& referenceFile);
