#pragma once
// Waiting, with the event loop running, for what another client of the bus or another program
// does.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <functional>

// True once the condition holds; false when the limit passed first.
inline bool Eventually(const std::function<bool()>& condition, int limitMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}
