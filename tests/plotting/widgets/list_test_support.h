/*
 * Drives list widgets with synthetic mouse and drag events, without a real pointer or Qt's own
 * drag loop. Points are in viewport coordinates, because a scroll area takes its mouse and drop
 * events there. RowCenter turns a row into such a point, the senders deliver events to it, and
 * Texts reads the rows back in order.
 */
#pragma once
// Mouse presses and drags sent straight to a list's client area.

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDragEnterEvent>
#include <QListWidget>
#include <QMouseEvent>

#include <string>
#include <vector>

inline void SendMouse(QAbstractScrollArea* view, QEvent::Type type, QPoint point, Qt::MouseButton button,
                      Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent event(type, point, view->viewport()->mapToGlobal(point), button, buttons, modifiers);
    QApplication::sendEvent(view->viewport(), &event);
}

inline void Click(QAbstractScrollArea* view, QPoint point, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    SendMouse(view, QEvent::MouseButtonPress, point, Qt::LeftButton, Qt::LeftButton, modifiers);
    // The buttons argument is the state after the event: nothing is held once the left button is
    // up, while the press counts its own button.
    SendMouse(view, QEvent::MouseButtonRelease, point, Qt::LeftButton, Qt::NoButton, modifiers);
}

inline QPoint RowCenter(const QListWidget* list, int row) { return list->visualItemRect(list->item(row)).center(); }

// The drop effect a target list gives to a drag that enters it, moves to the point and drops.
inline Qt::DropAction DropOnto(QAbstractScrollArea* target, QPoint point, Qt::KeyboardModifiers modifiers,
                               const QMimeData* data, QWidget* dropReceiver = nullptr)
{
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(point, offered, data, Qt::LeftButton, modifiers);
    // sendEvent returns after the handlers have run, so the stack event's accepted flag can be
    // read at once.
    QApplication::sendEvent(target->viewport(), &enter);
    if (!enter.isAccepted()) return Qt::IgnoreAction;
    QDragMoveEvent move(point, offered, data, Qt::LeftButton, modifiers);
    QApplication::sendEvent(target->viewport(), &move);
    if (!move.isAccepted()) {
        QDragLeaveEvent leave;
        QApplication::sendEvent(target->viewport(), &leave);
        return Qt::IgnoreAction;
    }
    QWidget* receiver = dropReceiver ? dropReceiver : target->viewport();
    // The point is in the target's viewport coordinates; for the default receiver the mapping
    // changes nothing.
    QDropEvent drop(receiver->mapFrom(target->viewport(), point), offered, data, Qt::LeftButton, modifiers);
    QApplication::sendEvent(receiver, &drop);
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

inline std::vector<std::string> Texts(const QListWidget* list)
{
    std::vector<std::string> texts;
    for (int i = 0; i < list->count(); ++i) texts.push_back(list->item(i)->text().toStdString());
    return texts;
}
