/*
 * Closing the part stops its document, a call that needs CDoc's full definition.
 */
#include "app/document/part.h"

#include "app/document/doc.h"
void CPart::Close() { m_doc.Stop(); }
