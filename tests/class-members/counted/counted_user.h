#pragma once
// A class of the same unit that includes the other header: its members are its own.
#include "tests/class-members/counted/counted_outer.h"

class CCountedUser {
    CCountedOuter m_outer;
    counted::CCountedTemplate<int> m_number;
    void Use();
    CCountedUser(const CCountedUser&) = delete;
};
