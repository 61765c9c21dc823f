#include "core/util/number_format.h"
