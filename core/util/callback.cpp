#include "core/util/callback.h"

#include "platform/user_interaction.h"

#include <chrono>

CCallback::CCallback(TickSource ticks) : m_ticks(std::move(ticks))
{
    if (!m_ticks) {
        m_ticks = [] {
            auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now().time_since_epoch());
            return static_cast<uint32_t>(ms.count());
        };
    }
    m_lastTick = m_ticks();
}

void CCallback::RestartInterval() { m_lastTick = Now(); }

bool CCallback::IsIntervalElapsed() const { return static_cast<uint32_t>(Now() - m_lastTick) >= m_interval; }

void CCallback::PumpEvents()
{
    if (m_pumpMessages) UserInteraction().PumpMessages();
}

bool CCallback::Progress(uint32_t, uint32_t)
{
    PumpEvents();
    m_lastTick = Now();
    return !m_cancelled;
}
