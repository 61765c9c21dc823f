#include "app/document/kav_doc.h"
#include "plotting/graph/graph_view.h"
#include "views/status/status_view.h"
