#pragma once
// The QApplication the widget tests need, made once for the test program, and a wait that
// runs the event loop until a condition holds (or a limit passes, so a hang fails).

#include <QApplication>
#include <QElapsedTimer>

#include <functional>

QApplication& TestApplication();

inline bool WaitUntil(const std::function<bool()>& condition, int limitMs = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > limitMs) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Runs the event loop for a while (used where something must NOT happen).
inline void RunEventsFor(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
}
