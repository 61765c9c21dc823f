#pragma once
#include "platform/settings_store.h"
