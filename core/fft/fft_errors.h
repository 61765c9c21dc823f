#pragma once
// How the FFT engines and the phase corrections fail. Misuse (a bad length, kind, pass count or
// output choice, a null array, an output read before it exists, a centre burst too close to an
// end) throws CFftMisuseException, which callers catch and report; memory shortage is shown
// where it happens and then thrown as std::bad_alloc.

#include <stdexcept>
#include <string>

class CFftMisuseException : public std::logic_error {
public:
    explicit CFftMisuseException(const std::string& what) : std::logic_error(what) {}
};

[[noreturn]] void ThrowFftMisuse(const char* what);
[[noreturn]] void ThrowFftMemory();
