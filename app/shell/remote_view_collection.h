#pragma once
// The shell reaches the followed stations through the remote viewing library.
#include "app/remote/remote_view_collection.h"
