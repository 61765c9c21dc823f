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
    // Once mapped: on top, and a modal one with the keyboard too, so that F1 or Enter reach
    // it (one that does not hold the program leaves the keyboard where the user is).
    QTimer::singleShot(0, widget, [dialog = QPointer<QWidget>(widget)] {
        if (!dialog || !dialog->isVisible()) return;
        dialog->raise();
        if (dialog->isModal()) dialog->activateWindow();
    });
    return false;
}
