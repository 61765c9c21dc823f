#pragma once
// A header that does not compile: its count must not read as 0.
#include "no/such/header.h"

class CBroken {
    int m_value = 0;
};
