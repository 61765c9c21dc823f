#pragma once
#include "reports/lookups/results_lookups.h"
