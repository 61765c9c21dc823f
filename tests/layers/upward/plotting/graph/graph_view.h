#pragma once
#include "app/document/kav_doc.h"
