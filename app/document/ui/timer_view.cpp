/*
 * Backs the document's event target with Qt: one QTimer per id, made on first use and kept for
 * reuse, and posted calls that run later from the event loop.
 */
#include "app/document/ui/timer_view.h"

#include <QMetaObject>
#include <QTimer>

CTimerView::CTimerView(CDocumentHosts hosts, QObject* parent) : QObject(parent), CDocumentEventTarget(hosts)
{
    setObjectName(kViewName);
}

CTimerView::~CTimerView()
{
    // Stopped here because virtual calls made from a base destructor no longer reach this class's
    // overrides.
    KillAllTimers();
}

bool CTimerView::SetPlatformTimer(unsigned id, int periodMs)
{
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
    found->second->stop();
    return true;
}

void CTimerView::PostCall(std::function<void()> call)
{
    QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}
