#pragma once
#include "core/util/number_format.h"
#include "plotting/frame/kav_view.h"
#include "view-document/data_view_document.h"
