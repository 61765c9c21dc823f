/*
 * Combines a cancel flag, an interval timer and optional event pumping, so one Progress call
 * serves a whole computation step.
 */
#include "core/util/callback.h"

#include "core/util/progress_display.h"

#include <chrono>

CCallback::CCallback(TickSource ticks) : CCallback(nullptr, std::move(ticks)) {}

CCallback::CCallback(const CProgressDisplay* display, TickSource ticks) : m_display(display), m_ticks(std::move(ticks))
{
    if (!m_ticks) {
        m_ticks = [] {
            auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now().time_since_epoch());
            return static_cast<uint32_t>(ms.count());
        };
    }
    // Has to follow the default above, since calling an empty std::function throws.
    m_lastTick = m_ticks();
}

void CCallback::RestartInterval() { m_lastTick = Now(); }

// Across a wrap, from 0xFFFFFF00 to 0x00000100, the difference is 512, which passes the default
// 500.
bool CCallback::IsIntervalElapsed() const { return static_cast<uint32_t>(Now() - m_lastTick) >= m_interval; }

void CCallback::PumpEvents()
{
    if (m_pumpMessages && m_display) m_display->PumpEvents();
}

bool CCallback::Progress(uint32_t, uint32_t)
{
    // Pumping comes first so that a cancel made by an event handled here shows in this call's
    // result.
    PumpEvents();
    m_lastTick = Now();
    return !m_cancelled;
}
