#include "app/document/ui/timer_view.h"

#include <QMetaObject>
#include <QTimer>

#include <cstdlib>
#include <cstring>

namespace {

// Qt never refuses a timer; a test reaches a document's refused tick timer through
// SORVANE_REFUSE_TICK_TIMER: "start:N" or "stop:N" refuses the program's Nth start or stop of one.
bool IsTickTimerRefused(bool start)
{
    static const struct SRefusal {
        bool start = false;
        long at = 0;
    } refusal = [] {
        SRefusal read;
        const char* value = std::getenv("SORVANE_REFUSE_TICK_TIMER");
        if (!value) return read;
        read.start = std::strncmp(value, "start:", 6) == 0;
        if (read.start || std::strncmp(value, "stop:", 5) == 0) read.at = std::strtol(std::strchr(value, ':') + 1, nullptr, 10);
        return read;
    }();
    static long starts = 0;
    static long stops = 0;
    if (refusal.at <= 0 || refusal.start != start) return false;
    return ++(start ? starts : stops) == refusal.at;
}

} // namespace

CTimerView::CTimerView(CDocumentHosts hosts, QObject* parent) : QObject(parent), CDocumentEventTarget(hosts)
{
    setObjectName(kViewName);
}

CTimerView::~CTimerView()
{
    KillAllTimers();
}

bool CTimerView::SetPlatformTimer(unsigned id, int periodMs)
{
    if (id == kTickTimer && IsTickTimerRefused(true))
        return false;
    QTimer*& timer = m_timers[id];
    if (!timer) {
        timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this, id] { OnTimer(id); });
    }
    timer->start(periodMs > 0 ? periodMs : 1);
    return true;
}

bool CTimerView::KillPlatformTimer(unsigned id)
{
    auto found = m_timers.find(id);
    if (found == m_timers.end() || !found->second->isActive())
        return false;
    if (id == kTickTimer && IsTickTimerRefused(false))
        return false;
    found->second->stop();
    return true;
}

void CTimerView::PostCall(std::function<void()> call)
{
    QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}
