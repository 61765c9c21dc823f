// The standard headers most of the project's units include, precompiled once for all of them.
// Kept to the common core: a header in the precompiled set costs every unit its loading, which
// for the rarer ones (filesystem, random, streams) is more than parsing them where used.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>
