/*
 * Holds one pending command and posts it through the station when its time comes. ScheduleCommand
 * stores it and enters RunScheduleTimerBranch, which either arms a timer or posts. Each tick
 * enters the same branch, so the time left is measured afresh from the station's clock.
 */
#include "app/shell/scheduled_command.h"

#include "app/station/station.h"

#include <QTimerEvent>

namespace {
constexpr int kScheduleTimerMaxSeconds = 64;
constexpr int kScheduleTimerStepSeconds = 65;
} // namespace

CScheduledCommand::CScheduledCommand(CStation& station) : m_station(&station) {}

void CScheduledCommand::ScheduleCommand(unsigned commandId, int64_t dueTime)
{
    m_nScheduledCommand = commandId;
    m_tScheduledTime = dueTime;
    RunScheduleTimerBranch();
}

void CScheduledCommand::RunScheduleTimerBranch()
{
    if (m_nScheduleTimer) killTimer(m_nScheduleTimer);
    m_nScheduleTimer = 0;
    m_nScheduleTimerInterval = 0;
    // Whole seconds left, as the difference of the low 32 bits of both times.
    const int32_t remaining = static_cast<int32_t>(static_cast<uint32_t>(m_tScheduledTime) -
                                                   static_cast<uint32_t>(m_station->GetCurrentTime()));
    if (remaining > 0) {
        // With 200 s left the waits are 65, 65, 65 and 5 s, then nothing remains and the command
        // is posted. A time already past posts without any timer.
        const int seconds = remaining <= kScheduleTimerMaxSeconds ? remaining : kScheduleTimerStepSeconds;
        m_nScheduleTimer = startTimer(seconds * 1000);
        if (m_nScheduleTimer) {
            m_nScheduleTimerInterval = seconds * 1000;
            return;
        }
    }
    m_station->Windows().PostCommand(m_nScheduledCommand);
}

void CScheduledCommand::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_nScheduleTimer && m_nScheduleTimer) RunScheduleTimerBranch();
    QObject::timerEvent(event);
}

void CScheduledCommand::SetClock(std::function<int64_t()> clock) { m_station->SetClock(std::move(clock)); }
