/*
 * Tells whether the variable is set; an empty value counts as set.
 */
#include <cstdlib>

bool Planted() { return std::getenv("SORVANE_PLANTED_FAULT") != nullptr; }
