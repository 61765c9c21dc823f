// Outside the circle: it includes the document, nothing includes it.
#include "app/document/doc.h"
