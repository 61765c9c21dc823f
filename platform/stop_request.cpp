/*
 * Keeps two independent flags, one for ending the program and one for cancelling long work, which
 * loops poll between steps. Their relaxed order suffices only because a flag announces nothing but
 * itself: data written before raising it is not published by it.
 */
#include "platform/stop_request.h"

#include <atomic>

namespace {
std::atomic<bool> g_stopRequested{false};
std::atomic<bool> g_longWorkCancelled{false};
std::atomic<void (*)()> g_stopProgress{nullptr};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");
} // namespace

void RequestProgramStop() noexcept { g_stopRequested.store(true, std::memory_order_relaxed); }
bool IsProgramStopRequested() noexcept { return g_stopRequested.load(std::memory_order_relaxed); }
void ClearProgramStopRequest() noexcept { g_stopRequested.store(false, std::memory_order_relaxed); }

void SetStopProgressHandler(void (*handler)()) noexcept { g_stopProgress.store(handler); }
void ReportStopProgress()
{
    if (!IsProgramStopRequested()) return;
    // Loaded once into a local, so the pointer tested is the pointer called even if the handler is
    // changed meanwhile.
    if (void (*handler)() = g_stopProgress.load()) handler();
}

void CancelLongWork() noexcept { g_longWorkCancelled.store(true, std::memory_order_relaxed); }
bool IsLongWorkCancelled() noexcept { return g_longWorkCancelled.load(std::memory_order_relaxed); }
void ClearLongWorkCancel() noexcept { g_longWorkCancelled.store(false, std::memory_order_relaxed); }
