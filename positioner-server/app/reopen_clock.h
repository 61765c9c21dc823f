#pragma once
// The clock of a lost line's opening again: one pending wake-up and the time since the line went
// down. The program uses Qt's timers; tests hand in a clock they advance by hand, so the back-off
// is checked in virtual time instead of by waiting.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

class IReopenClock {
public:
    virtual ~IReopenClock() = default;
    // Calls `due` once, `delayMs` from now; replaces a wake-up still pending.
    virtual void Schedule(int delayMs, std::function<void()> due) = 0;
    virtual void Cancel() = 0;
    virtual bool IsPending() const = 0;
    // Milliseconds on a monotonic clock.
    virtual long long NowMs() const = 0;
};

class CQtReopenClock final : public IReopenClock {
public:
    CQtReopenClock();
    void Schedule(int delayMs, std::function<void()> due) override;
    void Cancel() override;
    bool IsPending() const override { return m_timer.isActive(); }
    long long NowMs() const override { return m_since.elapsed(); }

private:
    QTimer m_timer;
    QElapsedTimer m_since;
    std::function<void()> m_due;
};
