#include "positioner-server/app/reopen_clock.h"

CQtReopenClock::CQtReopenClock()
{
    m_since.start();
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        // The callback may schedule the next wake-up, so it runs from a copy.
        auto due = std::move(m_due);
        m_due = nullptr;
        if (due) due();
    });
}

void CQtReopenClock::Schedule(int delayMs, std::function<void()> due)
{
    m_due = std::move(due);
    m_timer.start(delayMs);
}

void CQtReopenClock::Cancel()
{
    m_timer.stop();
    m_due = nullptr;
}
