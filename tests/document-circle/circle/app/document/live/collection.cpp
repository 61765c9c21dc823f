/*
 * Closes the document's part, which in turn stops the document.
 */
#include "app/document/live/collection.h"
#include "../doc.h"
void Collect(CDoc& doc) { doc.Part().Close(); }
