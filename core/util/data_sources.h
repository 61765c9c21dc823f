#pragma once
// Data sources: the station's relational databases, one SQLite file per data source name
// ("<folder>/<name>.sqlite", e.g. molvex2_database32.sqlite) in one folder for all of them.
// The folder is the machine-wide store's value "Folder" of section "DataSources"; when that is
// empty, the build tree's data/data-sources/ when the program runs from a build tree (a folder
// above the program holds CMakeCache.txt), else $XDG_DATA_HOME/Halvern/Sorvane/data-sources/
// when that folder exists, else the installed station's share/sorvane/data/data-sources/
// (core/util/installed_data.h) when there is one, else the user's folder again.

#include <string>

inline constexpr char kDataSourcesSection[] = "DataSources";
inline constexpr char kDataSourcesFolderEntry[] = "Folder";

// The folder of the data sources, ending in '/'.
std::string GetDataSourceFolder();
// The file of the data source of that name.
std::string GetDataSourcePath(const std::string& dataSourceName);
// The build tree that holds the program folder (ending in '/'), or empty when the program does
// not run from one.
std::string FindBuildTreeOf(const std::string& programFolder);
