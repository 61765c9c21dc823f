#include "app/shell/disabled_item_reasons.h"

#include "app/document/kav_doc.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QStatusTipEvent>

CDisabledItemReasons::CDisabledItemReasons(QWidget* target, Reason reason)
    : QObject(target), m_target(target), m_reason(std::move(reason))
{
}

void CDisabledItemReasons::Watch(QMenu* menu)
{
    menu->setMouseTracking(true);
    menu->installEventFilter(this);
}

bool CDisabledItemReasons::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseMove) return false;
    auto* menu = qobject_cast<QMenu*>(watched);
    if (!menu || !m_target) return false;
    QAction* action = menu->actionAt(static_cast<QMouseEvent*>(event)->position().toPoint());
    if (!action || action->isEnabled() || action->isSeparator()) return false;
    const QString reason = m_reason ? m_reason(action->data().toUInt()) : QString();
    if (reason.isEmpty()) return false;
    QStatusTipEvent tip(reason);
    QCoreApplication::sendEvent(m_target, &tip);
    return false;
}

QString SetupCommandDisabledReason(unsigned commandId)
{
    switch (commandId) {
    case ID_SETUP_FTIR:
    case ID_SETUP_SITE:
        return QStringLiteral("Only a document that collects from the FTIR is set up here, before it is first started.");
    case ID_SETUP_ANALYSIS:
        return QStringLiteral("Only a collect-and-process document that is not opened from a file is set up here, "
                              "before it is first started.");
    case ID_SETUP_GAS_CALIBRATION:
        return QStringLiteral("Gas calibration needs a concentration algorithm and a document that collects from the "
                              "FTIR, before it is first started.");
    case ID_SETUP_AVERAGING:
        return QStringLiteral("Concentration averaging is set up for a processing document before it is first "
                              "started, not in playback.");
    case ID_START_LN2_FILL:
        return QStringLiteral("The site uses no liquid nitrogen controller, or the controller is not connected.");
    default:
        return QStringLiteral("No open document takes this command.");
    }
}
