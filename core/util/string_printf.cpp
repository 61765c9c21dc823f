/*
 * Formats printf-style arguments into a std::string: a first pass into a 256-byte stack buffer
 * also yields the full length, and longer text is formatted again straight into the string.
 */
#include "core/util/string_printf.h"

#include <cstdarg>
#include <cstdio>

std::string StringPrintf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    char small[256];
    const int length = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    std::string text;
    if (length < 0) {
        va_end(copy);
        return text;
    }
    // A length of 255 still fits with its terminator; from 256 on the first pass was cut short.
    if (static_cast<size_t>(length) < sizeof small) {
        text.assign(small, static_cast<size_t>(length));
    } else {
        text.resize(static_cast<size_t>(length));
        std::vsnprintf(text.data(), text.size() + 1, format, copy);
    }
    va_end(copy);
    return text;
}
