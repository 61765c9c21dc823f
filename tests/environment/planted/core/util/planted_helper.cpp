/*
 * Planted() looks its setting up through Read(), which returns null when it is unset.
 */
#include <cstdlib>

const char* Read(const char* name) { return std::getenv(name); }
const char* Planted() { return Read("PLANTED_SETTING"); }
