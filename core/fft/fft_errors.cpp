#include "core/fft/fft_errors.h"

#include <new>

void ThrowFftMisuse(const char* what) { throw CFftMisuseException(what); }

void ThrowFftMemory() { throw std::bad_alloc(); }
