/*
 * The document implements IPartLink and hands itself to its part as that link.
 */
#pragma once
#include "app/document/part.h"
#include "app/document/part_link.h"
class CDoc : public IPartLink {
public:
    CDoc() : m_part(*this) {}
    void Stop() override;
private:
    CPart m_part;
};
