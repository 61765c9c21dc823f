/*
 * Throws the engines' misuse exception from one out-of-line function.
 */
#include "core/fft/fft_errors.h"

void ThrowFftMisuse(const char* what) { throw CFftMisuseException(what); }
