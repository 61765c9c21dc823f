#pragma once
// Where an installed station keeps its read-only data: <prefix>/share/sorvane/ beside
// <prefix>/bin/sorvane (help/, data/data-sources/, data/demo-library/, data/demo-run/,
// demo-station/). Found from the program's own folder, so an installed tree can be moved or
// unpacked anywhere (a DESTDIR, a package) and still finds its data.

#include <string>

// The program folder's relative way to the data folder: the layout the install rules write.
inline constexpr char kInstalledDataFromProgram[] = "../share/sorvane/";

// <programFolder>/../share/sorvane/ (ending in '/', lexically normal) when that folder exists,
// else empty.
std::string FindInstalledDataFolder(const std::string& programFolder);
// The same for this program's folder.
std::string GetInstalledDataFolder();
