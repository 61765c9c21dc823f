#pragma once
// A hook on the next modal dialog of a widget test: the test arms it, then runs what opens the
// dialog; the hook acts on the dialog once it is open (from the dialog's own event loop).

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

inline void WhenModalOpens(std::function<void(QWidget*)> act)
{
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        timer->stop();
        timer->deleteLater();
        act(modal);
    });
    timer->start(5);
}
