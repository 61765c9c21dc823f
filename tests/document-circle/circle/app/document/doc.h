/*
 * The document owns its part, which keeps a reference back to it.
 */
#pragma once
#include "app/document/part.h"
class CDoc {
public:
    CDoc() : m_part(*this) {}
    void Stop();
    CPart& Part() { return m_part; }
private:
    CPart m_part;
};
