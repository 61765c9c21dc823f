#pragma once
// Small helpers on file names that the data-file readers share. Paths read from stored files
// may use either separator.

#include <string>

namespace spectra_paths {

// The extension (after the last '.', when that lies after the last separator), lower case.
std::string LowerExtension(const std::string& path);
// The name between the last separator and the last '.', at most maxChars characters.
std::string Title(const std::string& path, size_t maxChars);

} // namespace spectra_paths
