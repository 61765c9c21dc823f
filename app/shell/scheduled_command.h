#pragma once
// The command a macro schedules (Wait Until ... then a command): posted through the station
// when its time comes. The timer is armed for the whole seconds left, or for 65 s steps while
// more than 64 s are left, and re-armed at each tick until the time has come.

#include <QObject>

#include <cstdint>
#include <functional>

class CStation;

class CScheduledCommand : public QObject {
public:
    explicit CScheduledCommand(CStation& station);

    // Posts the command when it is due (seconds since 1970); a new call replaces a pending one.
    void ScheduleCommand(unsigned commandId, int64_t dueTime);
    // Interval in ms for which the scheduled-command timer is armed; 0 when not armed.
    int GetScheduleTimerInterval() const { return m_nScheduleTimerInterval; }
    // The clock of the scheduled command (tests replace it): the station's.
    void SetClock(std::function<int64_t()> clock);

    unsigned m_nScheduledCommand = 0;
    int64_t m_tScheduledTime = 0;
    int m_nScheduleTimer = 0;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void RunScheduleTimerBranch();

    CStation* m_station;
    int m_nScheduleTimerInterval = 0;
};
