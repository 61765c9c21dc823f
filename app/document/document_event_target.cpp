/*
 * Turns timer expiries into document steps and completion calls, and supplies a manual clock to
 * drive them. A platform timer reaches OnTimer, which sorts by id, counts ticks and calls the
 * sink. Each timer member holds the id while that timer is set and 0 otherwise, and IsTimerSet
 * answers from these. The manual target keeps its own table of periods and re-arms each timer
 * through the clock's queue.
 */
#include "app/document/document_event_target.h"

#include "app/document/document_host.h"

#include "platform/status_reporting.h"

#include <utility>

// --- CDocumentEventTarget ------------------------------------------------------------------------

CDocumentEventTarget::CDocumentEventTarget(CDocumentHosts hosts) : m_hosts(hosts) {}

unsigned CDocumentEventTarget::StartTickTimer(unsigned id, int periodMs, int ticksPerStep)
{
    // Both counters are changed before the timer is set, so they hold the new values even when
    // setting it fails.
    m_ticksPerStep = ticksPerStep;
    m_tickCount = 0;
    if (!SetPlatformTimer(id, periodMs))
        return 0;
    if (id == kTickTimer)
        m_tickTimer = id;
    return id;
}

bool CDocumentEventTarget::KillTickTimer(unsigned handle)
{
    if (handle == 0 || !IsTimerSet(handle))
        return false;
    if (!KillPlatformTimer(handle))
        return false;
    if (handle == m_tickTimer)
        m_tickTimer = 0;
    return true;
}

bool CDocumentEventTarget::StartCompletionDelayTimer(int delayMs)
{
    if (!SetPlatformTimer(kCompletionDelayTimer, delayMs))
        return false;
    m_completionDelayTimer = kCompletionDelayTimer;
    return true;
}

bool CDocumentEventTarget::StartStepDelayTimer(int delayMs)
{
    if (!SetPlatformTimer(kStepDelayTimer, delayMs))
        return false;
    m_stepDelayTimer = kStepDelayTimer;
    return true;
}

bool CDocumentEventTarget::KillStepDelayTimer()
{
    if (!m_stepDelayTimer)
        return false;
    KillPlatformTimer(kStepDelayTimer);
    m_stepDelayTimer = 0;
    return true;
}

void CDocumentEventTarget::RunNow()
{
    // The sink is looked up when the queued call runs, not now, so one replaced or cleared
    // meanwhile is respected.
    PostCall([this] {
        if (m_sink)
            m_sink->OnDocumentTimer();
    });
}

bool CDocumentEventTarget::IsMenuWaitDue() const
{
    // A missing window host means no menu wait, while a missing station host counts as nothing
    // collecting.
    return m_hosts.windows && m_hosts.windows->IsMenuOpen() &&
           !(m_hosts.station && m_hosts.station->IsAnyDocumentCollecting());
}

void CDocumentEventTarget::OnTimer(unsigned id)
{
    if (id == kCompletionDelayTimer && m_completionDelayTimer) {
        // Platform timers repeat, so this one is killed to make it one-shot. Clearing the member
        // before the sink call lets the handler set the same timer again without losing it.
        KillPlatformTimer(kCompletionDelayTimer);
        m_completionDelayTimer = 0;
        if (m_sink)
            m_sink->OnCollectionComplete();
        return;
    }
    if (id == kStepDelayTimer && m_stepDelayTimer) {
        KillPlatformTimer(kStepDelayTimer);
        m_stepDelayTimer = 0;
        if (m_sink)
            m_sink->OnDocumentTimer();
        return;
    }
    if (id == kMenuWaitTimer) {
        if (IsMenuWaitDue())
            return; // the menu is still open: keep waiting
        KillPlatformTimer(kMenuWaitTimer);
        m_menuWaitTimer = 0;
        // The extra step is for a run that goes on; a document still inside its step (pumping
        // messages) or stopped meanwhile gets none.
        if (m_sink && !m_sink->IsBusy() && m_sink->IsContinuingRun())
            m_sink->OnDocumentTimer();
        return;
    }
    if (id != m_tickTimer)
        return;
    // With 3 ticks per step, ticks 1 and 2 return here and the third goes on to the step and
    // resets the count.
    if (++m_tickCount < m_ticksPerStep)
        return;
    // An open menu does not hold back this step: the tick timer is stopped, the step below still
    // runs, and the menu timer then polls until the menu closes.
    if (IsMenuWaitDue()) {
        if (m_sink)
            m_sink->StopDocumentTimer();
        ShowStatusMessage("Waiting for menu operation to complete");
        if (SetPlatformTimer(kMenuWaitTimer, kMenuWaitInterval))
            m_menuWaitTimer = kMenuWaitTimer;
    }
    m_tickCount = 0;
    if (m_sink)
        m_sink->OnDocumentTimer();
}

bool CDocumentEventTarget::IsTimerSet(unsigned id) const
{
    switch (id) {
    case kCompletionDelayTimer:
        return m_completionDelayTimer != 0;
    case kStepDelayTimer:
        return m_stepDelayTimer != 0;
    case kMenuWaitTimer:
        return m_menuWaitTimer != 0;
    default:
        // Id 0 is ruled out first, since it would equal the cleared tick timer.
        return id != 0 && id == m_tickTimer;
    }
}

void CDocumentEventTarget::KillAllTimers()
{
    for (unsigned* timer : {&m_tickTimer, &m_completionDelayTimer, &m_stepDelayTimer, &m_menuWaitTimer}) {
        if (*timer)
            KillPlatformTimer(*timer);
        *timer = 0;
    }
}

// --- CManualClock --------------------------------------------------------------------------------

uint64_t CManualClock::Schedule(int64_t delayMs, Call call)
{
    // A negative delay counts as 0. The rising order number makes each key unique, keeps calls due
    // at the same time in scheduling order, and doubles as the id.
    const Entry entry{m_now + (delayMs > 0 ? delayMs : 0), m_nextOrder++};
    const uint64_t id = entry.order;
    m_calls.emplace(entry, std::make_pair(id, std::move(call)));
    m_byId.emplace(id, entry);
    return id;
}

bool CManualClock::Cancel(uint64_t id)
{
    auto found = m_byId.find(id);
    if (found == m_byId.end())
        return false;
    m_calls.erase(found->second);
    m_byId.erase(found);
    return true;
}

bool CManualClock::IsScheduled(uint64_t id) const
{
    return m_byId.count(id) != 0;
}

void CManualClock::Post(Call call)
{
    Schedule(0, std::move(call));
}

bool CManualClock::RunNextDue(int64_t until)
{
    if (m_calls.empty())
        return false;
    auto first = m_calls.begin();
    if (first->first.due > until)
        return false;
    // The clock is never moved back here: a call already overdue, as after SetNowMs, runs at the
    // current time.
    if (first->first.due > m_now)
        m_now = first->first.due;
    // The call is taken out of both maps before it runs, so it may schedule or cancel freely, and
    // its own id no longer counts as scheduled.
    Call call = std::move(first->second.second);
    m_byId.erase(first->second.first);
    m_calls.erase(first);
    call();
    return true;
}

void CManualClock::Advance(int64_t ms)
{
    const int64_t until = m_now + (ms > 0 ? ms : 0);
    // From 100, advancing 250 with a timer of period 100 set at 100 runs it at 200 and 300, leaves
    // 400 pending and ends at 350.
    while (RunNextDue(until)) {
    }
    m_now = until;
}

bool CManualClock::RunUntilIdle(int64_t maxMs)
{
    const int64_t limit = m_now + maxMs;
    while (!m_calls.empty()) {
        // On failure the clock stays at the last call run, not at the limit.
        if (!RunNextDue(limit))
            return false;
    }
    return true;
}

// --- CManualEventTarget --------------------------------------------------------------------------

CManualEventTarget::CManualEventTarget(CManualClock& clock, CDocumentHosts hosts)
    : CDocumentEventTarget(hosts), m_clock(clock)
{
}

CManualEventTarget::~CManualEventTarget()
{
    *m_alive = false;
    // Posted calls are not in this table and stay queued; the cleared alive flag turns them into
    // no-ops.
    for (auto& [id, timer] : m_timers)
        m_clock.Cancel(timer.scheduled);
}

int CManualEventTarget::GetTimerPeriod(unsigned id) const
{
    auto found = m_timers.find(id);
    return found == m_timers.end() ? 0 : found->second.period;
}

void CManualEventTarget::Arm(unsigned id)
{
    Timer& timer = m_timers[id];
    std::weak_ptr<bool> alive = m_alive;
    // Captures the id, not the Timer reference, because the entry may be erased before the call
    // comes due.
    timer.scheduled = m_clock.Schedule(timer.period, [this, id, alive] {
        if (alive.expired() || !*alive.lock())
            return;
        auto found = m_timers.find(id);
        if (found == m_timers.end())
            return;
        // A window timer repeats until it is killed: the next expiry is set before this one is
        // handled, so a handler that kills or re-sets the timer wins.
        Arm(id);
        OnTimer(id);
    });
}

bool CManualEventTarget::SetPlatformTimer(unsigned id, int periodMs)
{
    auto found = m_timers.find(id);
    if (found != m_timers.end())
        m_clock.Cancel(found->second.scheduled);
    // A period of 0 would re-arm at the same clock time for ever and Advance would not return, so
    // the least is 1.
    m_timers[id].period = periodMs > 0 ? periodMs : 1;
    Arm(id);
    return true;
}

bool CManualEventTarget::KillPlatformTimer(unsigned id)
{
    auto found = m_timers.find(id);
    if (found == m_timers.end())
        return false;
    m_clock.Cancel(found->second.scheduled);
    m_timers.erase(found);
    return true;
}

void CManualEventTarget::PostCall(std::function<void()> call)
{
    std::weak_ptr<bool> alive = m_alive;
    m_clock.Post([alive, call = std::move(call)] {
        if (!alive.expired() && *alive.lock())
            call();
    });
}
