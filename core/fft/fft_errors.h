#pragma once
// How the FFT engines and the phase corrections fail. Misuse (a bad length, kind, pass count or
// output choice, a null array, an output read before it exists, a centre burst too close to an
// end) throws CFftMisuseException, which callers catch and report; memory shortage throws
// COutOfMemory (a std::bad_alloc) carrying the box that says where. The phase correction's own
// shortage is thrown as misuse, as its callers expect, with the boxes it gathered carried along.

#include "core/util/out_of_memory.h"

#include <stdexcept>
#include <string>

class CFftMisuseException : public std::logic_error, public CReportCarrier {
public:
    explicit CFftMisuseException(const std::string& what) : std::logic_error(what) {}
    CFftMisuseException(const std::string& what, CUserReport carried)
        : std::logic_error(what), CReportCarrier(std::move(carried))
    {
    }
};

[[noreturn]] void ThrowFftMisuse(const char* what);
