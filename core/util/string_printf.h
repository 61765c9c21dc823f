#pragma once
// printf-style text that the compiler checks: each argument against its conversion, as for
// printf itself. The whole text is kept, however long.

#include <string>

std::string StringPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
