/*
 * Closing the part calls Stop() through the interface, without the document's header.
 */
#include "app/document/part.h"
#include "app/document/part_link.h"
#include "core/util/outside.h"
void CPart::Close() { m_link.Stop(); }
