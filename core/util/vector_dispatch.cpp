/*
 * Combines a processor test, made once on the first call, with an atomic switch that can be
 * changed at any time from any thread.
 */
#include "core/util/vector_dispatch.h"

#include <atomic>

namespace {
std::atomic<bool> g_allowed{true};
}  // namespace

bool UseAvx2Loops()
{
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return has && g_allowed.load(std::memory_order_relaxed);
}

void AllowAvx2Loops(bool allowed) { g_allowed.store(allowed, std::memory_order_relaxed); }
