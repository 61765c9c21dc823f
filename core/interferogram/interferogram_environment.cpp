/*
 * Supplies the default environment's two real answers: the discard folder from the file locations,
 * and the system clock.
 */
#include "core/interferogram/interferogram_environment.h"

#include "core/util/file_locations.h"

#include <ctime>

std::string CDefaultInterferogramEnvironment::GetDiscardFolder()
{
    return CFileLocations().GetPath(CFileLocations::kSessionLogAndDiscardFiles);
}

int64_t CDefaultInterferogramEnvironment::Now() { return static_cast<int64_t>(std::time(nullptr)); }

