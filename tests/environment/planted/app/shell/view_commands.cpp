/*
 * Hands out a name as a string literal, without reading the environment.
 */
#include <cstdlib>

const char* Named() { return "SORVANE_HANDED_ON"; }
