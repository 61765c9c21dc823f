#include <cstdlib>

// A listed read, documented where the list says.
const char* MachineConfig() { return std::getenv("SORVANE_MACHINE_CONFIG"); }
// getenv("SORVANE_IN_A_COMMENT") is no read.
/* nor qEnvironmentVariable("SORVANE_IN_A_BLOCK") */
