#include "app/document/live/collection.h"
#include "app/document/doc.h"
void Collect(CDoc& doc) { doc.Part().Close(); }
