#include <cstdlib>

// Listed, but the man page named as its documentation does not name it.
const char* MachineConfig() { return std::getenv("SORVANE_MACHINE_CONFIG"); }
