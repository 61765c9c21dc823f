// A view above the document may include it.
#include "app/document/doc.h"
