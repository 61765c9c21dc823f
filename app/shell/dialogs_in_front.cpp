#include "app/shell/dialogs_in_front.h"

#include "app/shell/qt_user_interaction.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {
bool IsDialogWindow(const QWidget* widget)
{
    if (!widget->isWindow()) return false;
    const Qt::WindowType type = widget->windowType();
    return type == Qt::Dialog || type == Qt::Sheet;
}
} // namespace

CDialogsInFront::CDialogsInFront(QWidget* mainWindow) : QObject(mainWindow), m_main(mainWindow)
{
    qApp->installEventFilter(this);
}

QWidget* CDialogsInFront::OwnerFor(QWidget* dialog) const
{
    if (!dialog || !IsDialogWindow(dialog) || dialog->parentWidget()) return nullptr;
    QWidget* owner = CQtUserInteraction::WindowForBox(m_main);
    return owner && owner != dialog ? owner : nullptr;
}

bool CDialogsInFront::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (!IsDialogWindow(widget)) return false;
    // The Show event comes before the window is mapped: the hint goes with the mapping.
    if (QWidget* owner = OwnerFor(widget); owner && widget->windowHandle() && owner->windowHandle() &&
                                           !widget->windowHandle()->transientParent())
        widget->windowHandle()->setTransientParent(owner->windowHandle());
    // Once mapped: on top and with the keyboard, so that F1 or Enter reach it.
    QTimer::singleShot(0, widget, [dialog = QPointer<QWidget>(widget)] {
        if (!dialog || !dialog->isVisible()) return;
        dialog->raise();
        dialog->activateWindow();
    });
    return false;
}
