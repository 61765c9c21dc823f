/*
 * Gives CDoc an empty Stop(), where the calls begun by Collect() end.
 */
#include "app/document/doc.h"
#include "app/document/live/collection.h"
void CDoc::Stop() {}
