#pragma once
// Points the reference library root (Options > File Locations) of the test's profile at a
// folder, as a user does to use a written library. Header only: the tests that use it link the
// file-locations code (core_util) anyway.

#include "core/util/file_locations.h"

#include <string>

inline bool SetReferenceLibraryRoot(const std::string& folder)
{
    CFileLocations locations;
    auto entries = locations.MakeWorkingCopy();
    entries[CFileLocations::kReferenceLibraryRoot].currentFolder = folder;
    entries[CFileLocations::kReferenceLibraryRoot].usesDefault = false;
    return locations.StoreWorkingCopy(entries);
}
