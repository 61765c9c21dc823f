/*
 * Supplies the empty override that CPart::Close() reaches through its link.
 */
#include "app/document/doc.h"
void CDoc::Stop() {}
