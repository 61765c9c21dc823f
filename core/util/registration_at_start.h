#pragma once
// Registration that runs when a program starts, for a library that plugs its parts into a
// registry of a lower library (results-file parts, the algorithms of a set). Nothing in a
// program refers to such a registration, so the linker would leave its object file out of the
// program; the library's CMakeLists.txt names the symbol (sorvane_library(... REGISTERS
// symbol)), which keeps it in every program that links the library, directly or through
// another. No caller has to remember a set-up call.
//
//     SORVANE_REGISTER_AT_START(sorvane_registers_analysis_nea, RegisterNeaNoiseResultsParts);
//
// The registration runs before main, while other files' objects may not be made yet: it may
// only use registries that are made on first use (a function's static), as every registry of
// the project is.
#define SORVANE_REGISTER_AT_START(symbol, registration) \
    extern "C" const bool symbol = ((registration)(), true)
