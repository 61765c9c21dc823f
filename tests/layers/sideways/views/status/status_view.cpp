#include "setup/region-map/region_map_layout.h"
