#pragma once
// The seeds of the targets beyond the file readers: definition files, mount tables, settings
// files, bus commands, positioner replies, documents, databases and macros, each written by the
// station's own code (or, for the mount tables and commands, in the form the system gives
// them). Returns the number of files written; exits on a failure.

#include <string>

int WriteStationSeeds(const std::string& sourceRoot);
